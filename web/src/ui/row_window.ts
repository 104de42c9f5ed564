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
