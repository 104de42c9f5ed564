// The outline trees' own words, in Chinese and English.
import { text } from "../client/language";

/** The name of a group gathering a long run of paragraphs. */
export const paragraph_group = (first: number, last: number, en: boolean): string => text([`第 ${first}–${last} 段`, `Paragraphs ${first}–${last}`], en);
