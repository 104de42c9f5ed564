// The page's selection seen from the sheets: the document selection mapped
// into the manuscript, a double-clicked line's position, and whether a
// selection of the stage's own text is there.
import { LINE_CLASS, dom_to_position } from "./dom_position";
import type { PageSelection } from "./preview_model";
import type { TextRange } from "./word_records";

export function stage_selection(stage: HTMLElement): PageSelection {
  return {
    mapped(): TextRange | null {
      const selection = stage.ownerDocument.getSelection();
      if (!selection || selection.rangeCount === 0) return null;
      const range = selection.getRangeAt(0);
      const anchor = dom_to_position(stage, range.startContainer, range.startOffset, false);
      const head = dom_to_position(stage, range.endContainer, range.endOffset, !range.collapsed);
      return anchor === null || head === null ? null : { anchor, head };
    },
  };
}

/** Whether a non-empty selection lies within the stage. */
export function selects_in(stage: HTMLElement): boolean {
  const selection = stage.ownerDocument.getSelection();
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return false;
  const range = selection.getRangeAt(0);
  return stage.contains(range.startContainer) && stage.contains(range.endContainer);
}

export const line_at = (target: EventTarget | null): HTMLElement | null =>
  target instanceof Element ? target.closest<HTMLElement>(`.${LINE_CLASS}`) : null;

/** Where a double click on `line` points: the selection's anchor in it, else the line's start. */
export function clicked_position(line: HTMLElement): number {
  const selection = line.ownerDocument.getSelection();
  const anchor = selection?.anchorNode;
  const inside = anchor && line.contains(anchor) ? dom_to_position(line, anchor, selection.anchorOffset, false) : null;
  return inside ?? Number(line.dataset.from ?? 0);
}
