// The column dividers' words, in Chinese and English.
import type { TextPair } from "../client/language";

export const COLUMNS_TEXTS = {
  sidebar: ["侧栏宽度", "Sidebar width"],
  middle: ["中栏宽度", "Middle column width"],
} satisfies Record<string, TextPair>;
