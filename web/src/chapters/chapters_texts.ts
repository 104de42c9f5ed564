// The chapter pages' words, in Chinese and English: managing chapters and previewing a split.
import type { TextPair } from "../client/language";

export const CHAPTERS_TEXTS = {
  manage: ["卷章管理", "Manage chapters"],
  noChapters: ["这个文件夹内还没有卷章。", "This folder has no chapters yet."],
  preview: ["预览拆章", "Preview Chapter Split"],
  splitBy: ["识别方式", "Split by"],
  novel: ["小说卷章标题", "Novel headings"],
  note: ["将在所选文件夹创建新作品，整稿保留。", "A new project will be created in the selected folder. The source stays intact."],
  hint: ["请先添加一级或二级标题。", "Add level-one or level-two headings first."],
  create: ["生成分章作品", "Create chapters"],
  moveUp: ["上移", "Move up"],
  moveDown: ["下移", "Move down"],
} satisfies Record<string, TextPair>;
