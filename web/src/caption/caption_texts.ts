// The caption bar's words, in Chinese and English.
import type { TextPair } from "../client/texts";

export const CAPTION_TEXTS = {
  menubar: ["主菜单", "Main menu"],
  minimize: ["最小化", "Minimize"],
  maximize: ["最大化", "Maximize"],
  restore: ["还原", "Restore"],
  close: ["关闭", "Close"],
} satisfies Record<string, TextPair>;
