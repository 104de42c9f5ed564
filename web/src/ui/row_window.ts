// Which rows of a fixed-pitch list to build: those near the visible part,
// with spacers standing in for the rest so the scroll height stays whole.

/** Rows built above the first visible one. */
const ROWS_ABOVE = 6;
/** Rows built beyond what the viewport holds: the six above and about seven below. */
const ROWS_EXTRA = 13;
/** The viewport height assumed until the list has been measured. */
export const UNMEASURED_VIEWPORT = 450;

export interface RowWindow {
  /** The first row built. */
  first: number;
  /** One past the last row built. */
  end: number;
  /** Heights of the empty spacers above and below the built rows. */
  before: number;
  after: number;
}

export function row_window(count: number, pitch: number, offset: number, viewport: number): RowWindow {
  const first = Math.max(0, Math.min(count, Math.floor(offset / pitch)) - ROWS_ABOVE);
  const end = Math.min(count, first + Math.ceil(viewport / pitch) + ROWS_EXTRA);
  return { first, end, before: first * pitch, after: (count - end) * pitch };
}

/** A run of consecutive rows to build: `first` up to, not including, `end`. */
export interface RowRun {
  first: number;
  end: number;
}

/**
 * The runs of rows to build: the window, and a kept row (the focused one,
 * say) with its two neighbours wherever it stands, so that it keeps its
 * element when it scrolls away and Tab and Shift+Tab from it still reach the
 * rows beside it. In ascending order; runs that would overlap or touch are one.
 */
export function row_runs(window: RowWindow, count: number, kept: number | null): RowRun[] {
  const shown = { first: window.first, end: window.end };
  if (kept === null || kept < 0 || kept >= count) return [shown];
  const around = { first: Math.max(0, kept - 1), end: Math.min(count, kept + 2) };
  if (around.end < shown.first) return [around, shown];
  if (around.first > shown.end) return [shown, around];
  return [{ first: Math.min(around.first, shown.first), end: Math.max(around.end, shown.end) }];
}

/** The scroll offset that shows row `index` whole, moving as little as possible. */
export function offset_showing(index: number, pitch: number, offset: number, viewport: number): number {
  const top = index * pitch;
  if (top < offset) return top;
  return Math.max(offset, top + pitch - viewport);
}

/** The row at `position` pixels from the top of the list's content, or null below the last row. */
export function row_at(position: number, pitch: number, count: number): number | null {
  const index = Math.floor(position / pitch);
  return index >= 0 && index < count ? index : null;
}
