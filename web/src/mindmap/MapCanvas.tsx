// The drawn map: curves and boxes near the visible area, selection, folding,
// dragging a branch onto another and the keys of a focused branch.
import { type KeyboardEvent, type PointerEvent, useRef, useState } from "react";
import { text } from "../client/language";
import type { OutlineNode } from "../outline/outline_node";
import { type LaidOutNode, type MapLayout, edge_path } from "./layout";
import { MINDMAP_TEXTS } from "./mindmap_texts";
import { DRAG_THRESHOLD, type Viewport, edge_rect, in_view } from "./map_view";

export interface MapCanvasProps {
  layout: MapLayout;
  boxes: Map<string, LaidOutNode>;
  folded: ReadonlySet<string>;
  selected: string;
  zoom: number;
  viewport: Viewport;
  en: boolean;
  select: (id: string) => void;
  toggle_fold: (id: string) => void;
  /** Moves the dragged branch to the end of the target's children. */
  drop: (id: string, target: string) => void;
  activate: (node: OutlineNode) => void;
  edit_title: () => void;
}

interface DragStart {
  id: string;
  x: number;
  y: number;
}

function branch_at(x: number, y: number): string | null {
  const element = document.elementFromPoint?.(x, y);
  return element?.closest("[data-branch]")?.getAttribute("data-branch") ?? null;
}

function Branch({ box, folded, selected, drop, en }: { box: LaidOutNode; folded: boolean; selected: boolean; drop: boolean; en: boolean }) {
  const { node } = box;
  const parent = node.children.length > 0;
  const classes = ["branch", box.parent === null ? "origin" : "", selected ? "selected" : "", drop ? "drop" : ""];
  return (
    <g
      className={classes.filter(Boolean).join(" ")}
      transform={`translate(${box.x} ${box.y})`}
      data-branch={node.id}
      role="treeitem"
      tabIndex={0}
      aria-selected={selected}
      aria-label={node.label}
      aria-expanded={parent ? !folded : undefined}
    >
      <rect width={box.w} height={box.h} rx={7} />
      {box.lines.map((line, index) => (
        <text key={index} x={10} y={22 + 18 * index}>
          {line}
        </text>
      ))}
      {parent && (
        <g className="branch-fold" role="button" aria-label={text(MINDMAP_TEXTS.fold, en)}>
          <circle cx={box.w} cy={box.h / 2} r={8} />
          <text x={box.w} y={box.h / 2 + 3} textAnchor="middle">
            {folded ? "+" : "\u2212"}
          </text>
        </g>
      )}
    </g>
  );
}

const target_of = (event: { target: EventTarget }) => (event.target as Element).closest?.("[data-branch]")?.getAttribute("data-branch") ?? null;
const on_fold = (event: { target: EventTarget }) => (event.target as Element).closest?.(".branch-fold") !== null;

/** A press selects a branch; moved past the threshold it becomes a drag whose drop target is marked. */
function useBranchDrag(select: (id: string) => void, drop: (id: string, target: string) => void) {
  const drag = useRef<DragStart | null>(null);
  const [dropTarget, setDropTarget] = useState("");

  const end_drag = () => {
    drag.current = null;
    setDropTarget("");
  };

  const pointer_down = (event: PointerEvent<SVGSVGElement>) => {
    const id = target_of(event);
    if (event.button !== 0 || id === null || on_fold(event)) return;
    select(id);
    drag.current = { id, x: event.clientX, y: event.clientY };
    if (event.isTrusted) event.currentTarget.setPointerCapture?.(event.pointerId);
  };

  const moved_far = (event: PointerEvent) => {
    const start = drag.current!;
    return Math.hypot(event.clientX - start.x, event.clientY - start.y) >= DRAG_THRESHOLD;
  };

  const pointer_move = (event: PointerEvent<SVGSVGElement>) => {
    if (!drag.current) return;
    setDropTarget(moved_far(event) ? (branch_at(event.clientX, event.clientY) ?? "") : "");
  };

  const pointer_up = (event: PointerEvent<SVGSVGElement>) => {
    const start = drag.current;
    if (!start) return;
    const target = moved_far(event) ? branch_at(event.clientX, event.clientY) : null;
    end_drag();
    if (target !== null) drop(start.id, target);
  };

  return { dropTarget, end_drag, pointer_down, pointer_move, pointer_up };
}

/** The curves and boxes that reach into the visible area; the rest are not built. */
function ShapesInView({ layout, boxes, folded, selected, zoom, viewport, en, dropTarget }: MapCanvasProps & { dropTarget: string }) {
  const edges = [];
  const branches = [];
  for (const box of layout.nodes) {
    const parent = box.parent === null ? undefined : boxes.get(box.parent);
    if (parent && in_view(edge_rect(parent, box), viewport, zoom)) {
      edges.push(<path key={box.node.id} className="map-edge" d={edge_path(parent, box)} />);
    }
    if (in_view(box, viewport, zoom)) {
      branches.push(
        <Branch key={box.node.id} box={box} folded={folded.has(box.node.id)} selected={box.node.id === selected} drop={box.node.id === dropTarget} en={en} />,
      );
    }
  }
  return (
    <>
      {edges}
      {branches}
    </>
  );
}

export function MapCanvas(props: MapCanvasProps) {
  const { layout, boxes, zoom } = props;
  const { dropTarget, end_drag, pointer_down, pointer_move, pointer_up } = useBranchDrag(props.select, props.drop);

  const click = (event: { target: EventTarget }) => {
    const id = target_of(event);
    if (id !== null && on_fold(event)) props.toggle_fold(id);
  };

  const double_click = (event: { target: EventTarget }) => {
    const box = boxes.get(target_of(event) ?? "");
    if (!box || on_fold(event)) return;
    if (box.node.children.length > 0) props.toggle_fold(box.node.id);
    else if (box.node.source) props.activate(box.node);
  };

  const key_down = (event: KeyboardEvent<SVGSVGElement>) => {
    const box = boxes.get(target_of(event) ?? "");
    if (!box) return;
    if (event.key === "Enter") {
      event.preventDefault();
      props.select(box.node.id);
      props.edit_title();
    } else if (event.key === " " && box.node.children.length > 0) {
      event.preventDefault();
      props.toggle_fold(box.node.id);
    }
  };

  const root_label = layout.nodes[0]?.node.label ?? "";
  return (
    <svg
      width={layout.width * zoom}
      height={layout.height * zoom}
      viewBox={`0 0 ${layout.width} ${layout.height}`}
      role="tree"
      aria-label={root_label}
      onPointerDown={pointer_down}
      onPointerMove={pointer_move}
      onPointerUp={pointer_up}
      onPointerCancel={end_drag}
      onClick={click}
      onDoubleClick={double_click}
      onKeyDown={key_down}
    >
      <ShapesInView {...props} dropTarget={dropTarget} />
    </svg>
  );
}
