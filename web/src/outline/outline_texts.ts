// The outline trees' own words, in Chinese and English.

/** The name of a group gathering a long run of paragraphs. */
export const paragraph_group = (first: number, last: number, en: boolean): string => (en ? `Paragraphs ${first}–${last}` : `第 ${first}–${last} 段`);
