// Volume and chapter titles, shared by the outline trees and the chapter split.

const NUMERALS = "〇零两一二三四五六七八九十百千万0-9０-９";

/** "第…卷/部/篇" at the start, optionally after a book title in 《》 and separators. */
export const VOLUME_PATTERN = new RegExp(`^(?:《[^》]+》[\\s·•—-]*)?第[${NUMERALS}]+[卷部篇]`, "u");

/** "第…章/节/回" at the start. */
export const CHAPTER_PATTERN = new RegExp(`^第[${NUMERALS}]+[章节回]`, "u");

export function is_volume_title(title: string): boolean {
  return VOLUME_PATTERN.test(title);
}

export function is_chapter_title(title: string): boolean {
  return CHAPTER_PATTERN.test(title);
}
