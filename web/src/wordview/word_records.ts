// The Word preview's display settings; the records the native preview
// answers are kept with the other command records.

export type Display = "paged" | "continuous";
export type ZoomSetting = "width" | "page" | number;

/** A manuscript range: where a selection starts and where it ends. */
export type { TextRange } from "../formatting/format_apply";
