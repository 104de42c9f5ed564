// The workbench's own words, in Chinese and English.
import type { TextPair } from "../client/texts";

export const WORKBENCH_TEXTS = {
  outlineStale: ["书稿已变化，请重新生成大纲。", "The manuscript changed. Regenerate the outline."],
} satisfies Record<string, TextPair>;
