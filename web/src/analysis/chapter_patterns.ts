// Volume and chapter words: "第", a number in Chinese numerals or digits, and
// the word that says which (卷, 部 or 篇 a volume; 章, 节 or 回 a chapter).
// The statistics worker, the outline trees and chapter renumbering read them
// here; the native outline holds the same rule (src/outline/patterns.cpp),
// and the heading cases that both sides' tests read keep the two equal.

const NUMBER = "[〇零两一二三四五六七八九十百千万0-9０-９]+";
const VOLUME_WORDS = "卷部篇";
const CHAPTER_WORDS = "章节回";

/**
 * A whole line that is a volume or chapter line; group 1 is the word. "s":
 * the line is all there is, so "." takes a line separator like any other
 * character, as the native pattern does.
 */
export const CHAPTER_LINE = new RegExp(
  `^[ \\t　]{0,3}第${NUMBER}([${VOLUME_WORDS}${CHAPTER_WORDS}])(?:[ \\t　·：:—-].{0,82})?[ \\t　]*$`,
  "su",
);

export function is_volume_word(word: string): boolean {
  return VOLUME_WORDS.includes(word);
}

/** A title that opens with a volume, optionally after a book title in 《》 and separators. */
const VOLUME_TITLE = new RegExp(`^(?:《[^》]+》[\\s·•—-]*)?第${NUMBER}[${VOLUME_WORDS}]`, "u");
/** A title that opens with a chapter. */
const CHAPTER_TITLE = new RegExp(`^第${NUMBER}[${CHAPTER_WORDS}]`, "u");

export function is_volume_title(title: string): boolean {
  return VOLUME_TITLE.test(title);
}

export function is_chapter_title(title: string): boolean {
  return CHAPTER_TITLE.test(title);
}

/**
 * A Markdown heading of level one or two whose text opens with a chapter,
 * tried at a line's start (sticky); group 1 is the chapter's number.
 */
export const CHAPTER_HEADING_NUMBER = new RegExp(` {0,3}#{1,2}[ \\t]+第(${NUMBER})[${CHAPTER_WORDS}]`, "y");
