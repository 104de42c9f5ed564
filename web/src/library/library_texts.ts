// The library controller's words, in Chinese and English.
import type { TextPair } from "../client/language";

export const LIBRARY_TEXTS = {
  copySuffix: ["-副本", " – Copy"],
  editorLabel: ["小说正文", "Manuscript"],
} satisfies Record<string, TextPair>;
