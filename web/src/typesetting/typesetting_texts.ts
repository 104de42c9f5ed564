// The typesetting panel's words, in Chinese and English.
import { type TextPair, text } from "../client/language";
import type { Align } from "../client/prefs";
import type { TextStyle } from "../formatting/format_selection";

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

/** The palette's names of the styles. */
export const STYLE_LABELS: Record<TextStyle, TextPair> = {
  body: ["正文", "Body text"],
  h1: ["H1 标题一", "H1 Heading 1"],
  h2: ["H2 标题二", "H2 Heading 2"],
  h3: ["H3 标题三", "H3 Heading 3"],
  h4: ["H4 标题四", "H4 Heading 4"],
  h5: ["H5 标题五", "H5 Heading 5"],
  h6: ["H6 标题六", "H6 Heading 6"],
  rule: ["分隔线", "Divider"],
  bold: ["粗体", "Bold"],
  italic: ["斜体", "Italic"],
};

/** The names of the five typesetting values. */
export const VALUE_TEXTS = {
  size: ["字号", "Font size"],
  leading: ["行距", "Line height"],
  gap: ["段距", "Paragraph spacing"],
  width: ["正文行宽", "Text width"],
  indent: ["首行缩进", "First-line indent"],
} satisfies Record<string, TextPair>;

export const ALIGN_TEXTS: Record<Align, TextPair> = {
  left: ["左对齐", "Align left"],
  center: ["居中对齐", "Center"],
  right: ["右对齐", "Align right"],
  justify: ["两端对齐", "Justify"],
};

export const decrease_label = (label: string, en: boolean): string => text([`减小${label}`, `Decrease ${label}`], en);
export const increase_label = (label: string, en: boolean): string => text([`增大${label}`, `Increase ${label}`], en);
export const value_label = (label: string, en: boolean): string => text([`${label}数值`, `${label} value`], en);
