// One mind map of the outline page: the adjusted tree drawn on a zoomable
// canvas, the node panel that edits it and the status line. Every change is
// saved at once by the map's session; the host hears when leaving would lose work.
import { useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { type CallCommand, call_command } from "../client/commands";
import type { Item } from "../client/records";
import { Icon } from "../ui/Icon";
import { flatten_tree, type OutlineNode } from "../outline/outline_node";
import { apply_changes, move_change } from "./adjust";
import type { Changes } from "./changes";
import type { MapFormat } from "./export/export_content";
import type { ExportDeps } from "./export/export_map";
import { layout_map } from "./layout";
import { MapCanvas } from "./MapCanvas";
import { MapSession } from "./map_session";
import { START_VIEWPORT, START_ZOOM, type Viewport, centre_scroll, fit_zoom, initial_folded, parent_options, sibling_moves, status_text, zoom_in, zoom_out } from "./map_view";
import { NodePanel } from "./NodePanel";

export interface MindMapProps {
  source: OutlineNode;
  scope: Item;
  storageKey: string;
  en: boolean;
  blocked: (flag: boolean) => void;
  jump: (node: OutlineNode) => void;
  call?: CallCommand;
  exports?: ExportDeps;
}

const FORMATS: [MapFormat, string][] = [
  ["svg", "SVG"],
  ["opml", "OPML"],
  ["mm", "FreeMind (.mm)"],
];

function useMapSession({ scope, storageKey, call = call_command, blocked, exports }: MindMapProps): MapSession {
  const latest_blocked = useRef(blocked);
  latest_blocked.current = blocked;
  const [session] = useState(() => new MapSession({ call, scope, key: storageKey, exports, blocked: (flag) => latest_blocked.current(flag) }));
  useEffect(() => {
    void session.start();
    return session.dispose;
  }, [session]);
  useSyncExternalStore(session.subscribe, () => session.version);
  return session;
}

/** Follows the canvas element's scroll position and size. */
function useViewport(canvas: React.RefObject<HTMLDivElement | null>): Viewport {
  const [viewport, setViewport] = useState(START_VIEWPORT);
  useLayoutEffect(() => {
    const element = canvas.current;
    if (!element) return;
    const measure = () => setViewport({ x: element.scrollLeft, y: element.scrollTop, w: element.clientWidth || START_VIEWPORT.w, h: element.clientHeight || START_VIEWPORT.h });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    element.addEventListener("scroll", measure, { passive: true });
    return () => {
      observer.disconnect();
      element.removeEventListener("scroll", measure);
    };
  }, [canvas]);
  return viewport;
}

export function MindMap(props: MindMapProps) {
  const { source, en, jump } = props;
  const session = useMapSession(props);
  const { changes, loaded, error, saving, title, exporting, exported } = session.state;
  const [selected, setSelected] = useState("root");
  const [format, setFormat] = useState<MapFormat>("svg");
  const [zoom, setZoom] = useState(START_ZOOM);
  const [folded, setFolded] = useState(() => initial_folded(source));
  const [armed, setArmed] = useState(false);
  const canvas = useRef<HTMLDivElement>(null);
  const titleField = useRef<HTMLInputElement>(null);
  const viewport = useViewport(canvas);

  const adjusted = useMemo(() => apply_changes(source, changes), [source, changes]);
  const rows = useMemo(() => flatten_tree(adjusted), [adjusted]);
  const layout = useMemo(() => layout_map(adjusted, folded), [adjusted, folded]);
  const boxes = useMemo(() => new Map(layout.nodes.map((box) => [box.node.id, box])), [layout]);
  const row = rows.find((entry) => entry.node.id === selected) ?? rows[0];
  const node = row.node;
  const moves = useMemo(() => sibling_moves(rows, node.id), [rows, node.id]);
  const parents = useMemo(() => parent_options(rows, node.id), [rows, node.id]);

  useEffect(() => {
    setArmed(false);
    session.show_selected(node.id, node.label);
  }, [session, node.id, node.label]);

  const centred = useRef(false);
  useEffect(() => {
    if (!loaded || centred.current) return;
    centred.current = true;
    scroll_to("root");
  });

  function scroll_to(id: string) {
    const box = boxes.get(id);
    const element = canvas.current;
    if (!box || !element) return;
    const { left, top } = centre_scroll(box, zoom, { w: element.clientWidth, h: element.clientHeight });
    element.scrollLeft = left;
    element.scrollTop = top;
  }

  const unfold = (id: string) =>
    setFolded((current) => {
      if (!current.has(id)) return current;
      const next = new Set(current);
      next.delete(id);
      return next;
    });

  const toggle_fold = (id: string) =>
    setFolded((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  const move = (id: string, parent: string, before?: string | null) => {
    const next: Changes = move_change(adjusted, changes, id, parent, before);
    if (next === changes) return;
    session.commit(next);
    unfold(parent);
  };

  const add = () => {
    const id = `note-${crypto.randomUUID()}`;
    session.commit({
      ...changes,
      added: new Map(changes.added).set(id, en ? "New branch" : "新分支"),
      parents: new Map(changes.parents).set(id, node.id),
    });
    unfold(node.id);
    setSelected(id);
    requestAnimationFrame(() => {
      titleField.current?.focus();
      titleField.current?.select();
    });
  };

  const remove = () => {
    if (!armed) return setArmed(true);
    session.commit({ ...changes, hidden: [...changes.hidden, node.id] });
    setSelected(row.parent ?? "root");
  };

  const select = (id: string) => {
    if (id !== selected) setArmed(false);
    setSelected(id);
  };

  const edit_title = () => requestAnimationFrame(() => titleField.current?.focus());
  const as_typed = (text: string) => session.type_title(text, node);
  const failed_save = error !== "" && loaded && session.unsaved && !saving;

  return (
    <div className="mind-map">
      <div className="map-toolbar">
        <div className="map-zoom">
          <button type="button" className="tool" aria-label={en ? "Zoom out" : "缩小"} onClick={() => setZoom(zoom_out)}>
            −
          </button>
          <button
            type="button"
            className="map-percent"
            title={en ? "Fit map" : "适合窗口"}
            onClick={() => {
              const element = canvas.current;
              if (element) setZoom(fit_zoom({ w: element.clientWidth, h: element.clientHeight }, layout));
            }}
          >
            {Math.round(zoom * 100)}%
          </button>
          <button type="button" className="tool" aria-label={en ? "Zoom in" : "放大"} onClick={() => setZoom(zoom_in)}>
            ＋
          </button>
          <button type="button" className="tool" title={en ? "Center selection" : "定位选中节点"} aria-label={en ? "Center selection" : "定位选中节点"} onClick={() => scroll_to(node.id)}>
            <Icon name="focus" />
          </button>
        </div>
        <div className="map-export">
          <select aria-label={en ? "Map export format" : "导图导出格式"} value={format} onChange={(event) => setFormat(event.target.value as MapFormat)}>
            {FORMATS.map(([value, shown]) => (
              <option key={value} value={value}>
                {shown}
              </option>
            ))}
          </select>
          <button type="button" disabled={!loaded || exporting} onClick={() => void session.export(adjusted, format, en)}>
            <Icon name="export" />
            {en ? "Export map" : "导出导图"}
          </button>
        </div>
      </div>
      <div className="map-viewport" ref={canvas} aria-label={en ? "Mind map canvas" : "思维导图画布"}>
        <MapCanvas
          layout={layout}
          boxes={boxes}
          folded={folded}
          selected={node.id}
          zoom={zoom}
          viewport={viewport}
          en={en}
          select={select}
          toggle_fold={toggle_fold}
          drop={(id, target) => move(id, target)}
          activate={jump}
          edit_title={edit_title}
        />
      </div>
      <NodePanel
        en={en}
        loaded={loaded}
        node={node}
        isRoot={row.parent === null}
        title={title}
        titleField={titleField}
        moves={moves}
        parents={parents}
        armed={armed}
        type_title={as_typed}
        composition_start={session.composition_start}
        composition_end={(text) => session.composition_end(text, node)}
        commit_title={session.commit_title}
        composing={() => session.is_composing}
        add={add}
        move_up={() => moves.up && moves.parent && move(node.id, moves.parent, moves.up.before)}
        move_down={() => moves.down && moves.parent && move(node.id, moves.parent, moves.down.before)}
        move_to={(parent) => move(node.id, parent)}
        go_to_text={() => jump(node)}
        remove={remove}
      />
      <div className="map-status" role="status">
        <span>{status_text({ error, saving, exported, loaded }, en)}</span>
        {failed_save && (
          <>
            <button type="button" onClick={() => void session.save_loop()}>
              {en ? "Retry" : "重试"}
            </button>
            <button type="button" onClick={() => void session.discard()}>
              {en ? "Discard local changes and reload" : "放弃本地调整并重载"}
            </button>
          </>
        )}
      </div>
    </div>
  );
}
