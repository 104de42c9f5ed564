// The editor's words, in Chinese and English.
import type { TextPair } from "../client/language";
import type { SaveStatus } from "./manuscript_editor";

/** The save status as the editor bar shows it. */
export const SAVE_STATUS_TEXTS: Record<SaveStatus, TextPair> = {
  saved: ["已保存", "Saved"],
  unsaved: ["待保存", "Unsaved"],
  saving: ["正在保存", "Saving…"],
  failed: ["保存失败", "Save failed"],
};
