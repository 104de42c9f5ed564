// The native preview's records as the page reads them: lengths are CSS
// pixels at 100 %, positions UTF-16 units of the manuscript text.
import type { Align } from "../client/prefs";

export interface Geometry {
  width: number;
  height: number;
  marginX: number;
  marginY: number;
  /** Font sizes by line level: 0 body, 1 to 6 headings, 7 the title line. */
  sizes: number[];
}

export interface PreparedPreview {
  /** One entry per page plus the total: the flow height before each page. */
  flow: number[];
  geometry: Geometry;
  /** The manuscript position where each page begins. */
  starts: number[];
}

export interface RowLayout {
  height: number;
  margin: number;
  indent: number;
  align: Align | null;
}

export interface Run {
  start: number;
  end: number;
  source: number;
  bold: boolean;
  italic: boolean;
  /** Absent or null: the line's own size. */
  size?: number | null;
}

export interface PageLine {
  layout: RowLayout;
  text: string;
  from: number;
  top: number;
  level: number;
  first: boolean;
  last: boolean;
  rule: boolean;
  runs: Run[];
}

export type Display = "paged" | "continuous";
export type ZoomSetting = "width" | "page" | number;

/** A manuscript range: where a selection starts and where it ends. */
export type { TextRange } from "../formatting/format_apply";
