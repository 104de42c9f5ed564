// Boxes and curves of a mind map, in map units (CSS pixels at 100 % zoom).
// The view and the exported picture share this layout, so both look alike.
import type { OutlineNode } from "../outline/outline_node";

export const MAP_MARGIN = 30;
export const BOX_WIDTH = 220;
export const DEPTH_STEP = 265;
export const TEXT_WIDTH = 199;
export const LINE_HEIGHT = 18;
export const MIN_BOX_HEIGHT = 39;
export const BOX_GAP = 14;
export const RIGHT_MARGIN = 30;
export const BOTTOM_MARGIN = 18;
export const TEXT_INSET = 10;
export const FIRST_BASELINE = 22;
export const CORNER_RADIUS = 7;

const ASCII_WIDTH = 7.8;
const WIDE_WIDTH = 14;

export interface LaidOutNode {
  node: OutlineNode;
  x: number;
  y: number;
  w: number;
  h: number;
  lines: string[];
  parent: string | null;
}

export interface MapLayout {
  nodes: LaidOutNode[];
  width: number;
  height: number;
}

function code_width(code: number): number {
  return code >= 0x20 && code <= 0x7e ? ASCII_WIDTH : WIDE_WIDTH;
}

/** The width of one code point: printable ASCII is narrow, everything else wide. */
export function char_width(character: string): number {
  return code_width(character.codePointAt(0) ?? 0);
}

/** Breaks between any two code points; never empty, an empty label is one empty line. */
export function wrap_label(label: string, width = TEXT_WIDTH): string[] {
  const lines: string[] = [];
  let start = 0;
  let used = 0;
  for (let at = 0; at < label.length; ) {
    const code = label.codePointAt(at)!;
    const w = code_width(code);
    if (used + w > width && at > start) {
      lines.push(label.slice(start, at));
      start = at;
      used = 0;
    }
    used += w;
    at += code > 0xffff ? 2 : 1;
  }
  lines.push(label.slice(start));
  return lines;
}

/**
 * A number in its shortest decimal form that reads back to the same value;
 * map coordinates never reach the range where this would use an exponent.
 */
export function shortest_number(value: number): string {
  return String(value);
}

interface Placing {
  box: LaidOutNode;
  top: number;
  children: OutlineNode[];
  next_child: number;
  first: LaidOutNode | null;
  last: LaidOutNode | null;
}

/**
 * Leaves take the next free row; a parent is centred on its first and last
 * child but never above the row where its subtree began. Walks with an
 * explicit stack, so a deep tree cannot exhaust the call stack.
 */
export function layout_map(root: OutlineNode, folded: ReadonlySet<string> = new Set()): MapLayout {
  const nodes: LaidOutNode[] = [];
  let next = MAP_MARGIN;
  let right = 0;
  const start = (node: OutlineNode, depth: number, parent: string | null): Placing => {
    const lines = wrap_label(node.label);
    const h = Math.max(MIN_BOX_HEIGHT, LINE_HEIGHT * lines.length + LINE_HEIGHT);
    const box: LaidOutNode = { node, x: MAP_MARGIN + DEPTH_STEP * depth, y: 0, w: BOX_WIDTH, h, lines, parent };
    nodes.push(box);
    right = Math.max(right, box.x + BOX_WIDTH);
    const children = folded.has(node.id) ? [] : node.children;
    return { box, top: next, children, next_child: 0, first: null, last: null };
  };
  const finish = ({ box, top, first, last }: Placing) => {
    if (first && last) {
      box.y = Math.max(top, (first.y + first.h / 2 + last.y + last.h / 2 - box.h) / 2);
      next = Math.max(next, box.y + box.h + BOX_GAP);
    } else {
      box.y = next;
      next += box.h + BOX_GAP;
    }
  };
  const stack = [start(root, 0, null)];
  while (stack.length > 0) {
    const placing = stack[stack.length - 1];
    if (placing.next_child < placing.children.length) {
      const child = start(placing.children[placing.next_child], stack.length, placing.box.node.id);
      placing.next_child += 1;
      placing.first ??= child.box;
      placing.last = child.box;
      stack.push(child);
    } else {
      finish(placing);
      stack.pop();
    }
  }
  return { nodes, width: right + RIGHT_MARGIN, height: next + BOTTOM_MARGIN };
}

/** A curve from the middle of the parent's right edge to the middle of the child's left edge. */
export function edge_path(a: LaidOutNode, b: LaidOutNode): string {
  const x1 = a.x + a.w;
  const y1 = a.y + a.h / 2;
  const x2 = b.x;
  const y2 = b.y + b.h / 2;
  const xm = (x1 + x2) / 2;
  const n = shortest_number;
  return `M${n(x1)} ${n(y1)} C${n(xm)} ${n(y1)} ${n(xm)} ${n(y2)} ${n(x2)} ${n(y2)}`;
}
