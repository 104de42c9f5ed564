// The chapter a chapter map shows, and the text range it covers.
import type { OutlineEntry } from "../client/records";
import { is_chapter_title, is_volume_title } from "../analysis/chapter_patterns";
import { document_outline } from "./book_tree";
import { flatten_tree, type OutlineNode, type OutlineRow } from "./outline_node";

export interface PickedChapter {
  node: OutlineNode;
  from: number;
  to: number;
}

/** The last heading at or before `offset`, volume and chapter titles first; else the file row. */
function row_at_offset(rows: OutlineRow[], offset: number): number {
  let last = -1;
  let last_titled = -1;
  rows.forEach((row, index) => {
    if (row.node.kind !== "section" || (row.node.source?.from ?? 0) > offset) return;
    last = index;
    if (is_chapter_title(row.node.label) || is_volume_title(row.node.label)) last_titled = index;
  });
  return last_titled >= 0 ? last_titled : Math.max(last, 0);
}

/** `id` "root" picks the whole manuscript; an id the outline lacks falls back to `offset`. */
export function pick_chapter(entry: OutlineEntry, offset: number, id?: string | null): PickedChapter {
  const rows = flatten_tree(document_outline(entry));
  let index = id === "root" ? 0 : id == null ? -1 : rows.findIndex((row) => row.node.id === id);
  if (index < 0) index = row_at_offset(rows, offset);
  const { node, depth } = rows[index];
  const next = rows.slice(index + 1).find((row) => row.depth <= depth);
  return { node, from: node.source?.from ?? 0, to: next?.node.source?.from ?? entry.units };
}
