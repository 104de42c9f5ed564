// The page's language. Every sentence it shows is kept as a [Chinese, English]
// pair in its folder's table (`<folder>/<folder>_texts.ts`); this picks the
// one for the chosen language, and groups the digits of a count.

export type TextPair = readonly [zh: string, en: string];

export const text = (pair: TextPair, en: boolean): string => pair[en ? 1 : 0];

// One formatter per language: `toLocaleString` builds a new one on every
// call (about 0.1 ms here), and the details panel shows two counts after
// every statistics answer, that is after every key.
const FORMATS = { en: new Intl.NumberFormat("en"), zh: new Intl.NumberFormat("zh-CN") };

/** A count with the digit grouping of the page's language. */
export function grouped(count: number, en: boolean): string {
  return FORMATS[en ? "en" : "zh"].format(count);
}
