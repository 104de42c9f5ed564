// Every sentence the page shows is kept as a [Chinese, English] pair in a table
// beside its feature; this picks the one for the chosen language.

export type TextPair = readonly [zh: string, en: string];

export const text = (pair: TextPair, en: boolean): string => pair[en ? 1 : 0];

// Pairs that several features show alike.

/** The managed root's name, wherever a place is named by its root. */
export const LIBRARY_NAME: TextPair = ["文稿箱", "Library"];

/** The way from a full-width page back to the open manuscript. */
export const BACK_TO_MANUSCRIPT: TextPair = ["返回文稿", "Back to manuscript"];

// One formatter per language: `toLocaleString` builds a new one on every
// call (about 0.1 ms here), and the details panel shows two counts after
// every statistics answer, that is after every key.
const FORMATS = { en: new Intl.NumberFormat("en"), zh: new Intl.NumberFormat("zh-CN") };

/** A count with the digit grouping of the page's language. */
export function grouped(count: number, en: boolean): string {
  return FORMATS[en ? "en" : "zh"].format(count);
}
