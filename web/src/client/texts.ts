// Every sentence the page shows is kept as a [Chinese, English] pair in a table
// beside its feature; this picks the one for the chosen language.

export type TextPair = readonly [zh: string, en: string];

export const text = (pair: TextPair, en: boolean): string => pair[en ? 1 : 0];

/** The managed root's name, wherever a place is named by its root. */
export const LIBRARY_NAME: TextPair = ["文稿箱", "Library"];
