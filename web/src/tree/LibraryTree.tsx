// The library tree of the sidebar. It draws what the controller holds and
// sends every change as a request; the rows only re-render when their own
// highlight, expansion or drop marker changes. A folder may hold thousands of
// documents, so the tree builds only the rows in view and a margin, and keeps
// the focused row wherever it is scrolled.
import {
  type FocusEvent,
  type KeyboardEvent,
  type MouseEvent,
  type PointerEvent,
  type ReactNode,
  type RefObject,
  memo,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
} from "react";
import { item_key, same_item } from "../client/items";
import type { Item, Tree } from "../client/records";
import { text } from "../client/language";
import { Icon } from "../ui/Icon";
import { ToolButton } from "../ui/ToolButton";
import { type RowRun, offset_showing, row_at, row_runs, row_window } from "../ui/row_window";
import { use_scroll_viewport } from "../ui/scroll_viewport";
import { type MoveRequest, TreeDrag } from "./tree_drag";
import { in_top_edge, locate_rows, tree_hit_test } from "../library/tree_hit_test";
import { type SelectedKeys, type TreeRow, row_indent, row_to_show, tree_rows } from "./tree_rows";
import { TREE_TEXTS } from "./tree_texts";

/** The height of every row, in pixels (the look draws them so). */
const TREE_PITCH = 29;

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

/** The row menu opens under the more button, wherever the focus is: a press may have sent it elsewhere meanwhile. */
function under(button: Element): [number, number] {
  const box = button.getBoundingClientRect();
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
      aria-setsize={row.setSize}
      aria-posinset={row.setPosition}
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
          aria-label={text(TREE_TEXTS.fold, en)}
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
      {row.offline && <span className="row-offline">{text(TREE_TEXTS.offline, en)}</span>}
      <span className="row-more" onClick={keep_from_row} onDoubleClick={keep_from_row} onPointerDown={keep_from_row}>
        <ToolButton icon="more" label={text(TREE_TEXTS.actions, en)} action={(event) => actions.context(item, folder, ...under(event.currentTarget))} />
      </span>
    </div>
  );
});

function useLatest<T>(value: T) {
  const latest = useRef(value);
  latest.current = value;
  return latest;
}

/** The key of the row an element lies in, if any. */
function row_key_of(element: Element): string | null {
  const row = element.closest<HTMLElement>("[data-tree-rel]");
  return row ? item_key({ root: row.dataset.root ?? "", rel: row.dataset.treeRel ?? "" }) : null;
}

/** The rows of the runs, with empty space standing in for the rows between and around them. */
function with_spaces(rows: readonly TreeRow[], runs: readonly RowRun[], draw: (row: TreeRow) => ReactNode): ReactNode[] {
  const content: ReactNode[] = [];
  const space = (key: string, skipped: number) => <div key={key} aria-hidden="true" style={{ height: skipped * TREE_PITCH }} />;
  let built = 0;
  runs.forEach((run, index) => {
    content.push(space(`space-${index}`, run.first - built));
    content.push(...rows.slice(run.first, run.end).map(draw));
    built = run.end;
  });
  content.push(space("space-end", rows.length - built));
  return content;
}

/**
 * Drops (of rows and of files from other programs) are hit-tested by
 * position: a point on the space of rows not built still finds its row.
 */
function use_row_locator(scroller: RefObject<HTMLElement | null>, rows: readonly TreeRow[]): void {
  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    return locate_rows(element, (position) => {
      const index = row_at(position, TREE_PITCH, rows.length);
      if (index === null) return null;
      const { item, folder } = rows[index];
      return { item, folder, before: in_top_edge(position - index * TREE_PITCH, TREE_PITCH) };
    });
  }, [scroller, rows]);
}

/**
 * A row newly selected elsewhere (opened from the list, a search or a move)
 * is brought into view; expanding, collapsing and scrolling do not move the
 * tree back to it.
 */
function use_selection_in_view(
  scroller: RefObject<HTMLElement | null>,
  rows: ReadonlyMap<string, number>,
  selected: SelectedKeys,
  scroll_to: (offset: number) => void,
): void {
  const last = useRef<SelectedKeys>({ current: null, dir: null });
  useLayoutEffect(() => {
    const target = row_to_show(last.current, selected, rows);
    last.current = selected;
    const element = scroller.current;
    const index = target === null ? undefined : rows.get(target);
    if (!element || index === undefined) return;
    const wanted = offset_showing(index, TREE_PITCH, element.scrollTop, element.clientHeight);
    if (wanted !== element.scrollTop) scroll_to(wanted);
  }, [selected.current, selected.dir]);
}

/** A row dragged with the pointer: the window's moves show the drop marker, a release asks for the move. */
function use_tree_drag(latest: RefObject<LibraryTreeProps>) {
  const [drag] = useState(() => new TreeDrag((x, y) => (latest.current.hit_test ?? tree_hit_test)(x, y), (step) => setTimeout(step, 0)));
  const [marker, setMarker] = useState("");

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

  return { drag, marker };
}

export const LibraryTree = memo(function LibraryTree(props: LibraryTreeProps) {
  const { tree, dir, current, en, open } = props;
  const latest = useLatest(props);
  const { drag, marker } = use_tree_drag(latest);
  const [focused, setFocused] = useState<string | null>(null);
  const rows = useMemo(() => tree_rows(tree.roots, open, en), [tree, open, en]);
  const index_of = useMemo(() => new Map(rows.map((row, index) => [row.key, index])), [rows]);
  const scroller = useRef<HTMLDivElement>(null);
  const { offset, viewport, on_scroll, scroll_to } = use_scroll_viewport(scroller);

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

  use_row_locator(scroller, rows);
  use_selection_in_view(scroller, index_of, { current: current && item_key(current), dir: dir && item_key(dir) }, scroll_to);

  const on_focus = (event: FocusEvent<HTMLDivElement>) => setFocused(row_key_of(event.target));
  const on_blur = (event: FocusEvent<HTMLDivElement>) => {
    // Focus that left for nowhere (another window) comes back to the same row, so it stays kept.
    const next = event.relatedTarget;
    if (next && !event.currentTarget.contains(next)) setFocused(null);
  };

  const cut = marker.lastIndexOf(" ");
  const marked_key = marker.slice(0, cut);
  const marked_kind = marker.slice(cut + 1);
  const kept = focused === null ? null : index_of.get(focused) ?? null;
  const runs = row_runs(row_window(rows.length, TREE_PITCH, offset, viewport), rows.length, kept);
  const content = with_spaces(rows, runs, (row) => (
    <LibraryTreeRow
      key={row.key}
      row={row}
      selected={same_item(row.item, row.folder ? dir : current)}
      expanded={row.folder && open.has(row.key)}
      marker={row.key === marked_key ? marked_kind : ""}
      en={en}
      actions={actions}
    />
  ));
  return (
    <div
      ref={scroller}
      className="tree"
      role="tree"
      aria-label={text(TREE_TEXTS.folders, en)}
      onScroll={on_scroll}
      onFocus={on_focus}
      onBlur={on_blur}
    >
      {content}
    </div>
  );
});
