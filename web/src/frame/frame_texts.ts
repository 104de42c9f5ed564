// The frame's words, in Chinese and English: the editor bar, the sidebar, the
// empty editor, the notices and the export sheet.
import type { TextPair } from "../client/language";
import type { Mode } from "../editor/view_modes";

export const FRAME_TEXTS = {
  toggleSidebar: ["切换左栏", "Toggle sidebar"],
  toggleMiddle: ["切换中栏", "Toggle manuscript list"],
  views: ["正文视图", "Manuscript view"],
  focus: ["专注模式", "Focus mode"],
  typesetting: ["排版设置", "Typesetting settings"],
  startWriting: ["开始写作", "Start writing"],
  newManuscript: ["新建文稿", "New Manuscript"],
  reconnect: ["重新授权文件夹", "Reconnect folder"],
  exportSheet: ["导出交稿", "Export manuscript"],
  saveCopy: ["另存副本", "Save a copy"],
  reload: ["重新读取", "Reload"],
  dismiss: ["关闭提示", "Dismiss"],
  restarted: ["窗口已重新启动。最后片刻输入的文字可能缺失。", "The window restarted. What you typed in the last moments may be missing."],
  reopenHeld: ["重新打开", "Open it again"],
  newDraft: ["新建文稿", "New draft"],
  newFolder: ["新建文件夹", "New folder"],
  addFolder: ["添加文件夹", "Add Folder"],
  showLibrary: ["展开文稿箱", "Show library"],
} satisfies Record<string, TextPair>;

/** A restarted page that read the manuscript open before again from disk names it. */
export function reopened_text(name: string): TextPair {
  return [
    `窗口已重新启动，《${name}》已从磁盘重新读取。最后片刻输入的文字可能缺失。`,
    `The window restarted and read “${name}” again from disk. What you typed in the last moments may be missing.`,
  ];
}

/** A restarted page that held back the manuscript it died reopening names it. */
export function held_text(name: string): TextPair {
  return [
    `窗口在重新打开《${name}》时再次意外关闭，所以这次没有打开它。最后片刻输入的文字可能缺失。`,
    `The window closed unexpectedly again while it reopened “${name}”, so it was not opened this time. What you typed in the last moments may be missing.`,
  ];
}

/** The sidebar's places, by the page or materials view each opens; also the middle column's heading there. */
export const PLACE_TEXTS = {
  search: ["全书查找", "Library Search"],
  atlas: ["全书大纲", "Book outline"],
  notes: ["灵感箱", "Ideas"],
  tags: ["标签", "Tags"],
  trash: ["废纸篓", "Trash"],
} satisfies Record<string, TextPair>;

/** The editor bar's mode tabs. */
export const MODE_TEXTS: Record<Mode, TextPair> = {
  edit: ["编辑", "Edit"],
  md: ["MD", "MD"],
  word: ["DOCX", "DOCX"],
};
