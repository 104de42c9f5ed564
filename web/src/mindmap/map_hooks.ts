// The hooks behind one mind map: its saving session, the canvas's scrolled
// view, which branches are folded and the selected branch with its edits.
import { type Dispatch, type RefObject, type SetStateAction, useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { call_command } from "../client/commands";
import { flatten_tree, type OutlineNode } from "../outline/outline_node";
import { apply_changes, move_change } from "./adjust";
import type { Changes } from "./changes";
import { MapSession } from "./map_session";
import { type LaidOutNode, type MapLayout, layout_map } from "./layout";
import { START_VIEWPORT, type Viewport, centre_scroll, fit_zoom, initial_folded, parent_options, sibling_moves } from "./map_view";
import type { MindMapProps } from "./MindMap";

export function useMapSession({ scope, storageKey, call = call_command, blocked, exports }: MindMapProps): MapSession {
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
export function useViewport(canvas: RefObject<HTMLDivElement | null>): Viewport {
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

/** The folded branches, deep ones folded at first. */
export function useFolding(source: OutlineNode) {
  const [folded, setFolded] = useState(() => initial_folded(source));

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

  return { folded, unfold, toggle_fold };
}

/** The source with the saved changes applied, laid out with its folds. */
export function useLaidOut(source: OutlineNode, changes: Changes, folded: ReadonlySet<string>) {
  const adjusted = useMemo(() => apply_changes(source, changes), [source, changes]);
  const layout = useMemo(() => layout_map(adjusted, folded), [adjusted, folded]);
  const boxes = useMemo(() => new Map(layout.nodes.map((box) => [box.node.id, box])), [layout]);
  return { adjusted, layout, boxes };
}

export interface CanvasScroll {
  canvas: RefObject<HTMLDivElement | null>;
  layout: MapLayout;
  boxes: Map<string, LaidOutNode>;
  zoom: number;
  setZoom: Dispatch<SetStateAction<number>>;
  loaded: boolean;
}

/** Centring a branch in the canvas, fitting the whole map, and the root centred once the map has loaded. */
export function useCanvasScroll({ canvas, layout, boxes, zoom, setZoom, loaded }: CanvasScroll) {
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

  const fit = () => {
    const element = canvas.current;
    if (element) setZoom(fit_zoom({ w: element.clientWidth, h: element.clientHeight }, layout));
  };

  return { scroll_to, fit };
}

export interface BranchEditing {
  session: MapSession;
  adjusted: OutlineNode;
  unfold: (id: string) => void;
  titleField: RefObject<HTMLInputElement | null>;
  new_label: string;
}

/** The selected branch and the changes made to it: adding, moving and the two-click removal. */
export function useSelectedBranch({ session, adjusted, unfold, titleField, new_label }: BranchEditing) {
  const { changes } = session.state;
  const [selected, setSelected] = useState("root");
  const [armed, setArmed] = useState(false);
  const rows = useMemo(() => flatten_tree(adjusted), [adjusted]);
  const row = rows.find((entry) => entry.node.id === selected) ?? rows[0];
  const node = row.node;
  const moves = useMemo(() => sibling_moves(rows, node.id), [rows, node.id]);
  const parents = useMemo(() => parent_options(rows, node.id), [rows, node.id]);

  useEffect(() => {
    setArmed(false);
    session.show_selected(node.id, node.label);
  }, [session, node.id, node.label]);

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
      added: new Map(changes.added).set(id, new_label),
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

  return { row, node, moves, parents, armed, move, add, remove, select, disarm: () => setArmed(false) };
}
