// The dialogs' words, in Chinese and English: the name form, the context
// menu, the export choices and the sheet.
import type { TextPair } from "../client/language";
import type { NameDialogKind } from "./name_dialog";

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

/** The name dialog's titles, by its kind. */
export const NAME_DIALOG_TITLES: Record<NameDialogKind, TextPair> = {
  folder: ["新建文件夹", "New Folder"],
  rename: ["重命名", "Rename"],
  remove: ["移入废纸篓", "Move to Trash"],
  unmount: ["移除外部文件夹", "Unmount Folder"],
  reload: ["重新读取磁盘版本", "Reload from Disk"],
};

/** The warnings of the confirmations; the kinds that edit a name have none. */
export const NAME_DIALOG_WARNINGS: Partial<Record<NameDialogKind, TextPair>> = {
  reload: ["重新读取将放弃编辑区中尚未保存的修改。", "Reloading discards the unsaved edits in this editor."],
  unmount: ["解除挂载后仍可在文件管理器中打开原文件。", "The original files will remain available in the file manager."],
  remove: ["可在废纸篓中还原。", "You can restore it from Trash."],
};

/** The context menu's entries. */
export const CONTEXT_MENU_TEXTS = {
  newManuscript: ["新建文稿", "New Manuscript"],
  newSubfolder: ["新建子文件夹", "New Subfolder"],
  rename: ["重命名", "Rename"],
  trash: ["移入废纸篓", "Move to Trash"],
  unmount: ["从侧栏移除", "Remove from Sidebar"],
} satisfies Record<string, TextPair>;
