// The library controller's words, in Chinese and English.
import type { TextPair } from "../client/language";

export const LIBRARY_TEXTS = {
  copySuffix: ["-副本", " – Copy"],
  editorLabel: ["小说正文", "Manuscript"],
  unwritten: ["以下文字键入时文稿已被移走，未写入任何文稿：", "Typed after the manuscript was taken away, not written into any manuscript: "],
} satisfies Record<string, TextPair>;
