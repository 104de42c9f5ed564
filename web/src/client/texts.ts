// Every sentence the page shows is kept as a [Chinese, English] pair in a table
// beside its feature; this picks the one for the chosen language.

export type TextPair = readonly [zh: string, en: string];

export const text = (pair: TextPair, en: boolean): string => pair[en ? 1 : 0];
