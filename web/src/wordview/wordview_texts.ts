// The preview's texts in both languages: [Chinese, English].
import { type TextPair, text } from "../client/language";

export const WORDVIEW_TEXTS = {
  preview: ["DOCX 预览", "DOCX preview"],
  stage: ["预览纸张", "Preview paper"],
  failed: ["预览读取失败。", "Could not load the preview."],
  retry: ["重试", "Retry"],
  laying: ["正在排版…", "Laying out pages…"],
  sheetTip: ["双击文字可定位到原稿修改", "Double-click text to edit it in the manuscript"],
  controls: ["页面与缩放", "Pages and zoom"],
  display: ["阅读方式", "Page layout"],
  paged: ["分页", "Paged"],
  continuous: ["连续", "Continuous"],
  edit: ["编辑此处原文", "Edit this passage"],
  previous: ["上一页", "Previous page"],
  next: ["下一页", "Next page"],
  field: ["跳转到页", "Go to page"],
  zoomOut: ["缩小页面", "Zoom out"],
  zoomIn: ["放大页面", "Zoom in"],
  zoomShown: ["页面缩放", "Page zoom"],
  zoomSetting: ["缩放方式", "Zoom setting"],
  manual: ["自定", "Custom"],
  width: ["适合页宽", "Fit width"],
  page: ["整页", "Fit page"],
  actual: ["100%", "100%"],
} satisfies Record<string, TextPair>;

export type TextName = keyof typeof WORDVIEW_TEXTS;

export const text_of = (name: TextName, en: boolean): string => text(WORDVIEW_TEXTS[name], en);

export const sheet_label = (page: number, en: boolean): string => text([`第 ${page} 页`, `Page ${page}`], en);
