// The outline page's words, in Chinese and English.
import { type TextPair, text } from "../client/language";

export const OUTLINEPAGE_TEXTS = {
  title: ["全书大纲", "Book outline"],
  contextLabel: ["大纲范围", "Outline scope"],
  empty: ["这个范围还没有文稿。", "There are no manuscripts in this scope."],
  allChapters: ["全部卷章", "All chapters"],
  outlineTab: ["全书大纲", "Outline"],
  bookTab: ["全书导图", "Book map"],
  chapterTab: ["章节导图", "Chapter map"],
  scope: ["全书范围", "Book scope"],
  regenerateTip: ["重新从书稿生成", "Regenerate from manuscripts"],
  regenerate: ["重新生成", "Regenerate"],
  outlineStale: ["书稿已变化，请重新生成大纲。", "The manuscript changed. Regenerate the outline."],
  reading: ["正在读取卷章…", "Reading chapters…"],
  building: ["正在生成章节导图…", "Building chapter map…"],
  chooseManuscript: ["选择文稿", "Choose manuscript"],
  chooseChapter: ["选择章节", "Choose chapter"],
  wholeManuscript: ["整篇文稿", "Entire manuscript"],
  currentManuscript: ["当前文稿 · ", "Current manuscript · "],
  filterField: ["筛选全书大纲", "Filter book outline"],
  filterPlaceholder: ["筛选标题", "Filter headings"],
  chapterList: ["全书卷章列表", "Book chapters"],
  chapterMapTip: ["章节思维导图", "Chapter mind map"],
  chapterMap: ["生成章节导图", "Generate chapter map"],
} satisfies Record<string, TextPair>;

/** "12 manuscripts · 34,567 words", the count already grouped for the language. */
export const summary_text = (manuscripts: number, grouped_words: string, en: boolean): string =>
  text([`${manuscripts} 篇文稿 · ${grouped_words} 字`, `${manuscripts} manuscripts · ${grouped_words} words`], en);
