// The frame's words, in Chinese and English: the editor bar, the sidebar, the
// empty editor, the notices and the export sheet.
import type { TextPair } from "../client/texts";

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
  newDraft: ["新建文稿", "New draft"],
  newFolder: ["新建文件夹", "New folder"],
  addFolder: ["添加文件夹", "Add Folder"],
  showLibrary: ["展开文稿箱", "Show library"],
} satisfies Record<string, TextPair>;

const ENGLISH_STATUS: Readonly<Record<string, string>> = { 已保存: "Saved", 待保存: "Unsaved", 正在保存: "Saving…", 保存失败: "Save failed" };

/** The editor's save status, which it reports in Chinese, in the page's language. */
export const status_text = (status: string, en: boolean): string => (en ? (ENGLISH_STATUS[status] ?? status) : status);
