// The view's arithmetic: what is drawn, zoom steps, scrolling to a box, the
// choices of the node panel and the status line. Pure, tested in Node.
import { ERROR_CODES, has_code } from "../client/error_codes";
import { base_name } from "../client/items";
import { text } from "../client/language";
import { flatten_tree, type OutlineNode, type OutlineRow } from "../outline/outline_node";
import type { LaidOutNode } from "./layout";
import { MINDMAP_TEXTS } from "./mindmap_texts";

/** Map units drawn beyond the visible area on every side. */
export const CULL_BAND = 80;
export const DRAG_THRESHOLD = 6;
export const START_ZOOM = 0.86;
const ZOOM_STEP = 1.2;

export interface Viewport {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export const START_VIEWPORT: Viewport = { x: 0, y: 0, w: 800, h: 430 };

export function in_view(rect: Rect, viewport: Viewport, zoom: number): boolean {
  return (
    rect.x + rect.w > viewport.x / zoom - CULL_BAND &&
    rect.x < (viewport.x + viewport.w) / zoom + CULL_BAND &&
    rect.y + rect.h > viewport.y / zoom - CULL_BAND &&
    rect.y < (viewport.y + viewport.h) / zoom + CULL_BAND
  );
}

/** The area a curve from `parent` to `child` may cross. */
export function edge_rect(parent: LaidOutNode, child: LaidOutNode): Rect {
  const x = parent.x + parent.w;
  return { x, y: Math.min(parent.y, child.y), w: child.x - x, h: Math.abs(child.y - parent.y) + Math.max(parent.h, child.h) };
}

/** Branches two levels down or deeper start folded when they have children. */
export function initial_folded(source: OutlineNode): Set<string> {
  return new Set(flatten_tree(source).filter((row) => row.depth >= 2 && row.node.children.length > 0).map((row) => row.node.id));
}

export const zoom_out = (zoom: number): number => Math.max(0.1, zoom / ZOOM_STEP);
export const zoom_in = (zoom: number): number => Math.min(2, zoom * ZOOM_STEP);

export function fit_zoom(canvas: { w: number; h: number }, layout: { width: number; height: number }): number {
  return Math.max(0.035, Math.min(1.5, canvas.w / layout.width, canvas.h / layout.height));
}

/** The scroll offset that puts the box's centre in the middle of the canvas. */
export function centre_scroll(box: Rect, zoom: number, canvas: { w: number; h: number }): { left: number; top: number } {
  return {
    left: Math.max(0, (box.x + box.w / 2) * zoom - canvas.w / 2),
    top: Math.max(0, (box.y + box.h / 2) * zoom - canvas.h / 2),
  };
}

export interface SiblingMoves {
  parent: string | null;
  /** Whether there is an earlier sibling, and the sibling to stand before to go up. */
  up: { before: string } | null;
  /** Whether there is a later sibling; `before` null means the end. */
  down: { before: string | null } | null;
}

export function sibling_moves(rows: OutlineRow[], id: string): SiblingMoves {
  const row = rows.find((entry) => entry.node.id === id);
  const parent = row?.parent == null ? null : rows.find((entry) => entry.node.id === row.parent)?.node ?? null;
  if (!parent) return { parent: null, up: null, down: null };
  const siblings = parent.children.map((child) => child.id);
  const at = siblings.indexOf(id);
  return {
    parent: parent.id,
    up: at > 0 ? { before: siblings[at - 1] } : null,
    down: at < siblings.length - 1 ? { before: siblings[at + 2] ?? null } : null,
  };
}

export interface ParentOption {
  id: string;
  label: string;
}

/**
 * A manuscript's branch is named by its title, like the title heading below
 * it: its file name, where the title is not that, tells the two apart.
 */
function option_label(node: OutlineNode): string {
  if (node.kind !== "file" || !node.source) return node.label;
  const name = base_name(node.source.at.rel);
  return node.label === name ? name : `${node.label} · ${name}`;
}

/** Every node but `id` and those below it, indented by depth (at most four ideographic spaces). */
export function parent_options(rows: OutlineRow[], id: string): ParentOption[] {
  const options: ParentOption[] = [];
  let inside = -1;
  for (const row of rows) {
    if (inside >= 0 && row.depth > inside) continue;
    inside = -1;
    if (row.node.id === id) {
      inside = row.depth;
      continue;
    }
    options.push({ id: row.node.id, label: "\u3000".repeat(Math.min(row.depth, 4)) + option_label(row.node) });
  }
  return options;
}

export interface StatusInput {
  error: string;
  saving: boolean;
  exported: boolean;
  loaded: boolean;
}

export function status_text({ error, saving, exported, loaded }: StatusInput, en: boolean): string {
  if (has_code(error, ERROR_CODES.CONFLICT)) return text(MINDMAP_TEXTS.conflict, en);
  // Once loaded, only a save whose file would pass the map's size bound
  // fails so; a load refused for a file above it shows the text as it came.
  if (loaded && has_code(error, ERROR_CODES.FILE_TOO_LARGE)) return text(MINDMAP_TEXTS.tooLarge, en);
  if (error !== "") return error;
  if (saving) return text(MINDMAP_TEXTS.saving, en);
  if (exported) return text(MINDMAP_TEXTS.exported, en);
  if (loaded) return text(MINDMAP_TEXTS.saved, en);
  return text(MINDMAP_TEXTS.loading, en);
}
