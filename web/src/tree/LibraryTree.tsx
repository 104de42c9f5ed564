// The library tree of the sidebar. It draws what the controller holds and
// sends every change as a request; the rows only re-render when their own
// highlight, expansion or drop marker changes.
import { type KeyboardEvent, type MouseEvent, type PointerEvent, memo, useEffect, useMemo, useRef, useState } from "react";
import { same_item } from "../client/items";
import type { Item, Tree } from "../client/records";
import { Icon } from "../ui/Icon";
import { ToolButton } from "../ui/ToolButton";
import { type MoveRequest, TreeDrag } from "./tree_drag";
import { tree_hit_test } from "./tree_hit_test";
import { type TreeRow, row_indent, tree_rows } from "./tree_rows";

export interface LibraryTreeProps {
  tree: Tree;
  /** The current folder and the open document; null while neither is to be marked. */
  dir: Item | null;
  current: Item | null;
  en: boolean;
  open: ReadonlySet<string>;
  toggle: (item: Item) => void;
  select: (item: Item, folder: boolean) => void;
  context: (item: Item, folder: boolean, x: number, y: number) => void;
  move: (request: MoveRequest) => void;
  hit_test?: typeof tree_hit_test;
}

type RowActions = Pick<LibraryTreeProps, "toggle" | "select" | "context"> & { press: (item: Item, x: number, y: number) => void; guarded: () => boolean };

/** Where the more button asks for the menu: under the focused element, else a fixed point. */
function menu_point(): [number, number] {
  const focused = document.activeElement;
  if (!focused || focused === document.body) return [140, 90];
  const box = focused.getBoundingClientRect();
  return [box.left, box.bottom];
}

const keep_from_row = (event: { stopPropagation(): void }) => event.stopPropagation();

interface RowProps {
  row: TreeRow;
  selected: boolean;
  expanded: boolean;
  marker: string;
  en: boolean;
  actions: RowActions;
}

const LibraryTreeRow = memo(function LibraryTreeRow({ row, selected, expanded, marker, en, actions }: RowProps) {
  const { item, folder } = row;
  const classes = ["tree-row", selected && "selected", row.isRoot && "root-row", marker && `drop-${marker}`].filter(Boolean).join(" ");
  const on_key = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === "Enter") actions.select(item, folder);
    else if (folder && ((event.key === "ArrowRight" && !expanded) || (event.key === "ArrowLeft" && expanded))) actions.toggle(item);
    else if (event.key === "ContextMenu") {
      const box = event.currentTarget.getBoundingClientRect();
      actions.context(item, folder, box.right - 20, box.top);
    } else return;
    event.preventDefault();
  };
  const on_press = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0 || (event.target as Element).closest("button")) return;
    actions.press(item, event.clientX, event.clientY);
  };
  const on_menu = (event: MouseEvent) => {
    event.preventDefault();
    actions.context(item, folder, event.clientX, event.clientY);
  };
  return (
    <div
      className={classes}
      role="treeitem"
      aria-label={row.label}
      aria-level={row.depth + 1}
      aria-expanded={folder ? expanded : undefined}
      aria-selected={selected}
      tabIndex={0}
      data-root={item.root}
      data-tree-rel={item.rel}
      data-folder={String(folder)}
      style={{ paddingLeft: row_indent(row.depth) }}
      onClick={() => {
        if (!actions.guarded()) actions.select(item, folder);
      }}
      onDoubleClick={() => {
        if (folder) actions.toggle(item);
      }}
      onContextMenu={on_menu}
      onKeyDown={on_key}
      onPointerDown={on_press}
    >
      {folder ? (
        <button
          type="button"
          className={expanded ? "disclosure expanded" : "disclosure"}
          tabIndex={-1}
          aria-label={en ? "Expand or collapse" : "展开或收起"}
          onClick={(event) => {
            event.stopPropagation();
            actions.toggle(item);
          }}
          onDoubleClick={keep_from_row}
        >
          <Icon name="caret" size={11} />
        </button>
      ) : (
        <span className="disclosure" />
      )}
      <Icon name={row.icon} size={15} />
      <span className="row-title">{row.label}</span>
      {row.offline && <span className="row-offline">{en ? "Offline" : "离线"}</span>}
      <span className="row-more" onClick={keep_from_row} onDoubleClick={keep_from_row} onPointerDown={keep_from_row}>
        <ToolButton icon="more" label={en ? "Actions" : "更多操作"} action={() => actions.context(item, folder, ...menu_point())} />
      </span>
    </div>
  );
});

function useLatest<T>(value: T) {
  const latest = useRef(value);
  latest.current = value;
  return latest;
}

export const LibraryTree = memo(function LibraryTree(props: LibraryTreeProps) {
  const { tree, dir, current, en, open } = props;
  const latest = useLatest(props);
  const [drag] = useState(() => new TreeDrag((x, y) => (latest.current.hit_test ?? tree_hit_test)(x, y), (step) => setTimeout(step, 0)));
  const [marker, setMarker] = useState("");
  const rows = useMemo(() => tree_rows(tree.roots, open, en), [tree, open, en]);

  const actions = useMemo<RowActions>(
    () => ({
      toggle: (item) => latest.current.toggle(item),
      select: (item, folder) => latest.current.select(item, folder),
      context: (item, folder, x, y) => latest.current.context(item, folder, x, y),
      press: (item, x, y) => drag.press(item, x, y),
      guarded: () => drag.clickGuarded,
    }),
    [drag, latest],
  );

  useEffect(() => {
    const show = (changed: boolean) => {
      if (changed) setMarker(drag.marker);
    };
    const on_move = (event: globalThis.PointerEvent) => show(drag.move(event.clientX, event.clientY));
    const on_release = (event: globalThis.PointerEvent) => {
      const request = drag.release(event.clientX, event.clientY);
      setMarker(drag.marker);
      if (request) latest.current.move(request);
    };
    const on_cancel = () => show(drag.cancel());
    window.addEventListener("pointermove", on_move);
    window.addEventListener("pointerup", on_release);
    window.addEventListener("pointercancel", on_cancel);
    return () => {
      window.removeEventListener("pointermove", on_move);
      window.removeEventListener("pointerup", on_release);
      window.removeEventListener("pointercancel", on_cancel);
    };
  }, [drag, latest]);

  const cut = marker.lastIndexOf(" ");
  const marked_key = marker.slice(0, cut);
  const marked_kind = marker.slice(cut + 1);
  return (
    <div className="tree" role="tree" aria-label={en ? "Manuscript folders" : "文稿目录"}>
      {rows.map((row) => (
        <LibraryTreeRow
          key={row.key}
          row={row}
          selected={same_item(row.item, row.folder ? dir : current)}
          expanded={row.folder && open.has(row.key)}
          marker={row.key === marked_key ? marked_kind : ""}
          en={en}
          actions={actions}
        />
      ))}
    </div>
  );
});
