// The library tree's words, in Chinese and English.
import type { TextPair } from "../client/language";

export const TREE_TEXTS = {
  manuscripts: ["文稿箱", "Manuscripts"],
  untitled: ["无标题文稿", "Untitled Manuscript"],
  fold: ["展开或收起", "Expand or collapse"],
  offline: ["离线", "Offline"],
  actions: ["更多操作", "Actions"],
  folders: ["文稿目录", "Manuscript folders"],
} satisfies Record<string, TextPair>;
