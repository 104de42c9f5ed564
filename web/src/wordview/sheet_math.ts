// Where the sheets lie: the scale, the tops and heights of pages, the page at
// a scroll offset and the batch of pages to ask for. Pure arithmetic.
import type { Display, ZoomSetting } from "./word_records";

/** Space above the first sheet, between sheets and below the last. */
export const PAGE_GAP = 16;
/** The most pages one request asks for. */
export const BATCH_LIMIT = 16;
/** A4 at 96 dots per inch, assumed until the first layout arrives. */
export const A4 = { width: 794, height: 1123 } as const;
export const ZOOM_MIN = 0.25;
export const ZOOM_MAX = 2;
const FIT_FLOOR = 0.06;

export interface Size {
  width: number;
  height: number;
}

/** The last index whose entry is at most `value` in an ascending list; 0 when there is none past the first. */
export function page_at(list: readonly number[], value: number): number {
  let low = 1;
  let high = list.length - 1;
  let found = 0;
  while (low <= high) {
    const middle = (low + high) >> 1;
    if (list[middle] <= value) {
      found = middle;
      low = middle + 1;
    } else high = middle - 1;
  }
  return found;
}

/** The scale of the sheets: a number as it stands, else the fit to the stage's width or to its whole page. */
export function scale_of(setting: ZoomSetting, stage: Size, paper: Size): number {
  if (typeof setting === "number") return setting;
  const across = (stage.width - 2 * PAGE_GAP) / paper.width;
  const limit = setting === "page" ? (stage.height - 2 * PAGE_GAP) / paper.height : ZOOM_MAX;
  return Math.max(FIT_FLOOR, Math.min(across, limit, ZOOM_MAX));
}

/** The zoom one tenth out (-1) or in (+1) from the scale shown, kept within the bounds. */
export function zoom_step(scale: number, direction: -1 | 1): number {
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, Math.round((scale + direction * 0.1) * 10) / 10));
}

export const zoom_percent = (scale: number): string => `${Math.round(scale * 100)}%`;

export interface Sheets {
  scale: number;
  count: number;
  /** Scaled sheet width and paged sheet height. */
  width: number;
  height: number;
  top(page: number): number;
  page_height(page: number): number;
  /** The page at a scroll offset of the desk, within 0 … count − 1. */
  page_at_offset(offset: number): number;
}

/**
 * The pages as laid on the desk: paged, one sheet after another at a fixed
 * pitch; continuous, each page as tall as its share of the text's flow.
 */
export function sheets_of(display: Display, scale: number, paper: Size, flow: readonly number[] | null, count: number): Sheets {
  const height = paper.height * scale;
  const pitch = height + PAGE_GAP;
  const last = Math.max(0, count - 1);
  const clamp = (page: number) => Math.min(last, Math.max(0, page));
  const paged = display === "paged" || !flow;
  const top = paged ? (page: number) => page * pitch : (page: number) => (flow[page] ?? 0) * scale;
  return {
    scale,
    count,
    width: paper.width * scale,
    height,
    top,
    page_height: paged ? () => height : (page) => top(page + 1) - top(page),
    page_at_offset: paged ? (offset) => clamp(Math.floor(offset / pitch)) : (offset) => clamp(page_at(flow, offset / scale)),
  };
}

/** The pages to draw: one before the current page to two beyond the last visible one, 3 to 16 of them. */
export function batch_of(sheets: Sheets, current: number, stage_height: number): { first: number; size: number } {
  const first = Math.max(0, current - 1);
  const last_visible = sheets.page_at_offset(sheets.top(current) + stage_height);
  const size = Math.min(BATCH_LIMIT, sheets.count - first, Math.max(3, last_visible + 3 - first));
  return { first, size };
}

/** The desk's height: every sheet with its gaps, and room to scroll the last sheet to the top. */
export function desk_height(sheets: Sheets, stage_height: number): number {
  const last = sheets.count - 1;
  return sheets.top(sheets.count) + 2 * PAGE_GAP + Math.max(0, stage_height - sheets.page_height(last) - 2 * PAGE_GAP);
}

/** The page a typed page number names (one less than it), or none when it is not all decimal digits. */
export function typed_page(text: string): number | null {
  return /^[0-9]+$/.test(text) ? Number(text) - 1 : null;
}
