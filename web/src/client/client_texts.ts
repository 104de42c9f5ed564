// The client's words, in Chinese and English: the pairs that several features
// show alike, and the page's own sentences for the failure codes it knows.
import { ERROR_CODES } from "./error_codes";
import { type TextPair, text } from "./language";

/** The managed root's name, wherever a place is named by its root. */
export const LIBRARY_NAME: TextPair = ["文稿箱", "Library"];

/** The way from a full-width page back to the open manuscript. */
export const BACK_TO_MANUSCRIPT: TextPair = ["返回文稿", "Back to manuscript"];

/** The failure codes' sentences; every other text is shown as it came. */
export const error_banners: Readonly<Record<string, TextPair>> = {
  [ERROR_CODES.TYPE_CONFLICT]: ["文稿排版已在其他窗口修改，请重新打开后再调整。", "Formatting changed elsewhere. Reopen the manuscript before adjusting it."],
  [ERROR_CODES.CONFLICT]: ["磁盘上的原稿已发生变化。当前修改仍保留在编辑区。", "The manuscript changed on disk. Your edits are still in the editor."],
  [ERROR_CODES.READ_ONLY]: ["当前文稿为只读，可将修改另存为副本。", "This manuscript is read-only. Save your edits as a copy."],
  [ERROR_CODES.ACCESS]: ["目录授权已失效，请重新添加该文件夹。", "Access expired. Add this folder again to reconnect."],
  [ERROR_CODES.NAME_EXISTS]: ["同一目录已有此名称。", "This name is already in use."],
  [ERROR_CODES.OVERLAP]: ["目录重叠或目标已存在，请另选位置。", "The folders overlap or the destination already exists."],
  [ERROR_CODES.INVALID_MOVE]: ["无法将文件夹移入自身或子文件夹。", "A folder cannot move into itself or a descendant."],
  [ERROR_CODES.PDF_NO_TEXT]: [
    "这份 PDF 没有可提取的文字。扫描件请先做文字识别（OCR），再导入。",
    "No text could be extracted. For a scanned PDF, run OCR first, then import it again.",
  ],
  [ERROR_CODES.PDF_LOCKED]: [
    "这份 PDF 需要打开密码。请用密码打开，另存为无密码副本后再导入。",
    "This PDF requires a password. Open it with the password, save an unlocked copy, then import it.",
  ],
  [ERROR_CODES.PDF_READ]: [
    "无法读取这份 PDF。请确认文件可以正常打开，或重新导出为 PDF 后再试。",
    "Penwick could not read this PDF. Check that it opens, or export a fresh PDF and try again.",
  ],
  [ERROR_CODES.PDF_ENGINE]: ["PDF 导入组件未能加载。请重新运行 Penwick 安装程序。", "The PDF import component could not load. Run the Penwick installer again."],
  [ERROR_CODES.IMPORT_FORMAT]: ["请选择 MD、TXT、DOC、DOCX 或文本型 PDF。", "Choose MD, TXT, DOC, DOCX, or a text PDF."],
  [ERROR_CODES.INVALID_NAME]: ["请输入有效的名称。", "Enter a valid name."],
  [ERROR_CODES.EXPORT_SOURCE]: ["请选择与原稿不同的导出位置。", "Choose an export destination different from the source."],
  [ERROR_CODES.EMPTY_FOLDER]: ["文件夹中没有可导出的文稿。", "There are no manuscripts in this folder."],
  [ERROR_CODES.MANIFEST_FULL]: [
    "此文件夹的灵感、标签和排版记录已满（超过 8 MiB），本次未作任何更改。请删除该文件夹的部分灵感或标签后再试。",
    "This folder's ideas, tags and formatting records are full (over 8 MiB); nothing was changed. Remove some of this folder's ideas or tags, then try again.",
  ],
  [ERROR_CODES.MANIFEST_INVALID]: [
    "目录清单无法解析，请检查 manifest.json。原稿仍在原位置。",
    "The manifest could not be read. Check manifest.json. Your manuscripts remain on disk.",
  ],
};

/** The table's sentence when the whole text is one of its codes, else the text unchanged. */
export function banner_text(failure: string, en: boolean): string {
  const row = Object.hasOwn(error_banners, failure) ? error_banners[failure] : undefined;
  return row ? text(row, en) : failure;
}

export const MANIFEST_NOTICE: TextPair = [
  "目录清单无法读取，现按磁盘目录展示。请核对 manifest.json。",
  "The manifest could not be read; showing folders from disk. Check manifest.json.",
];

export const MANIFEST_FULL_NOTICE: TextPair = [
  "此文件夹的记录已满（超过 8 MiB）：暂不能添加灵感、标签或排版，删除、移动和还原仍可进行。请删除部分灵感或标签。",
  "This folder's records are full (over 8 MiB): ideas, tags and formatting cannot be added, while deleting, moving and restoring still work. Remove some ideas or tags.",
];

/** The notice for a root's warning: full, or a manifest that could not be read. */
export function manifest_notice(warning: string, en: boolean): string {
  return text(warning === ERROR_CODES.MANIFEST_FULL ? MANIFEST_FULL_NOTICE : MANIFEST_NOTICE, en);
}
