// The middle column's words, in Chinese and English: the manuscript list and the details panel.
import type { TextPair } from "../client/language";

export const MANUSCRIPTS_TEXTS = {
  manuscripts: ["文稿箱", "Manuscripts"],
  filter: ["筛选文稿", "Filter manuscripts"],
  trash: ["移入废纸篓", "Move to Trash"],
  list: ["文稿列表", "Manuscript list"],
  noMatch: ["没有匹配的文稿。", "No matching manuscripts."],
  noManuscripts: ["此文件夹内还没有文稿。", "No manuscripts in this folder."],
  listSegment: ["文稿", "Manuscripts"],
  detailsSegment: ["详情", "Details"],
  detailsTitle: ["作品详情", "Manuscript details"],
  scopePicker: ["切换文稿箱或文件夹", "Library or folder"],
  noHeadings: ["可用 #、## 或「第一章 章名」标记卷章。", "Use # or ## for headings."],
  outline: ["当前文稿大纲", "Manuscript outline"],
  restoreColumn: ["还原中栏", "Restore column"],
  expandOutline: ["大纲占满中栏", "Expand outline"],
  current: ["当前文稿", "Current manuscript"],
  words: ["字", "words"],
  characters: ["字符数", "Characters"],
  readingTime: ["预计阅读", "Reading time"],
  previewSplit: ["预览拆章", "Preview split"],
  chapterOutline: ["卷章大纲", "Chapter outline"],
  historyTip: ["第二阶段提供章节历史", "Chapter history is planned for Phase 2"],
  minutes: [" 分钟", " min"],
  hours: [" 小时", " h"],
} satisfies Record<string, TextPair>;

/** The details panel's ways to the document's other views. */
export const ACTION_TEXTS = {
  history: ["历史版本", "History"],
  export: ["导出交稿", "Export"],
  format: ["排版设置", "Typesetting"],
  manage: ["卷章管理", "Chapters"],
  atlas: ["全书大纲", "Book outline"],
  chapter: ["本章导图", "Chapter map"],
} satisfies Record<string, TextPair>;
