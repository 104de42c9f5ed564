// The dialogs' words, in Chinese and English: the name form, the export choices and the sheet.
import type { TextPair } from "../client/texts";

export const DIALOGS_TEXTS = {
  location: ["创建位置", "Location"],
  alongside: ["与文稿箱同级", "Alongside Library"],
  inside: ["当前文件夹内", "Inside current folder"],
  name: ["名称", "Name"],
  folderName: ["文件夹名称", "Folder name"],
  cancel: ["取消", "Cancel"],
  confirm: ["确认", "Confirm"],
  scope: ["导出范围", "Scope"],
  manuscript: ["当前文稿", "Current manuscript"],
  folder: ["当前文件夹", "Current folder"],
  format: ["文件格式", "Format"],
  export: ["导出…", "Export…"],
  close: ["关闭", "Close"],
} satisfies Record<string, TextPair>;
