// The typesetting panel's words, in Chinese and English.
import type { TextPair } from "../client/texts";

export const TYPESETTING_TEXTS = {
  title: ["排版", "Typesetting"],
  close: ["收起排版", "Close typesetting"],
  styles: ["文字样式", "Text styles"],
  selected: ["已选文字 · 段落排版", "Selected text · paragraph layout"],
  page: ["页面默认排版", "Page defaults"],
  useDefaults: ["恢复默认", "Use defaults"],
  alignment: ["对齐", "Alignment"],
  typewriter: ["打字机模式", "Typewriter mode"],
  mixed: ["选区数值不一致", "Mixed values"],
} satisfies Record<string, TextPair>;

export const decrease_label = (label: string, en: boolean): string => (en ? `Decrease ${label}` : `减小${label}`);
export const increase_label = (label: string, en: boolean): string => (en ? `Increase ${label}` : `增大${label}`);
export const value_label = (label: string, en: boolean): string => (en ? `${label} value` : `${label}数值`);
