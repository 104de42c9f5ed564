// The cleanup section's words, in Chinese and English.
import { type TextPair, text } from "../client/language";
import type { TidyMode } from "../tidy/tidy_types";

/** The four cleanups, in the order their buttons show. */
export const TIDY_MODES: readonly { mode: TidyMode; label: TextPair }[] = [
  { mode: "corner", label: ["引号转为「」", "Corner quotes"] },
  { mode: "curly", label: ["引号转为“”", "Curly quotes"] },
  { mode: "blank", label: ["清理多余空行", "Trim blank lines"] },
  { mode: "renumber", label: ["章节号重排", "Renumber chapters"] },
];

/** What went wrong, kept as a key so that the shown sentence follows the language. */
export type CleanupError = "start" | "preview" | "changed" | "folder" | "recovery";

const ERRORS: Record<CleanupError, TextPair> = {
  start: ["请输入 1 至 9999999 的起始号。", "Enter a starting number from 1 to 9999999."],
  preview: ["预览失败，请重试。", "Preview failed. Please try again."],
  changed: ["文稿已变化或正在输入，请刷新预览。", "The draft changed or is composing. Refresh the preview."],
  folder: ["文稿、目录或写入权限已变化，请核对后刷新预览。", "The draft, folder or write permissions changed. Refresh the preview."],
  recovery: [
    "其他程序同时修改了稿件，请核对作品目录中的 .novel/renumber-history 备份。",
    "Check the local .novel/renumber-history backup after a concurrent edit.",
  ],
};

export const CLEANUP_TEXTS = {
  title: ["排版整理", "Manuscript cleanup"],
  scope: ["范围", "Scope"],
  doc: ["当前文稿", "Current manuscript"],
  folder: ["所在文件夹及子文件夹", "Folder and subfolders"],
  folderNote: ["按目录顺序编号。应用前会在作品文件夹保存备份。", "Uses folder order. A local backup is saved before applying."],
  start: ["起始章节号", "Start at"],
  none: ["没有需要整理的内容。", "No changes needed."],
  running: ["正在预览…", "Preparing preview…"],
  blankSample: ["相邻空行合并为一行", "Keep one blank line"],
  cancel: ["取消", "Cancel"],
  refresh: ["刷新预览", "Refresh"],
  apply: ["应用", "Apply"],
} satisfies Record<string, TextPair>;

export const error_text = (error: CleanupError, en: boolean): string => text(ERRORS[error], en);

export const count_text = (count: number, en: boolean): string => text([`将修改 ${count} 处`, `${count} changes`], en);

export const line_text = (line: number, en: boolean): string => text([`第 ${line} 行`, `Line ${line}`], en);
