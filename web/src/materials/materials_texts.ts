// The sentences of the ideas, tags and trash pages, Chinese first.
import { banner_text } from "../client/client_texts";
import { ERROR_CODES, has_code } from "../client/error_codes";
import { type TextPair, text } from "../client/language";
import type { MaterialsKind, PurgeRequest } from "./records";
import { STALE_IDEA } from "./materials_model";

export const PAGE_TITLES: Record<MaterialsKind, TextPair> = {
  notes: ["灵感箱", "Ideas"],
  tags: ["标签", "Tags"],
  trash: ["废纸篓", "Trash"],
};

export const MATERIALS_TEXTS = {
  noIdeas: ["还没有已保存的灵感。", "No saved ideas yet."],
  ideaText: ["灵感内容", "Idea text"],
  ideaPlaceholder: ["记下一个念头…", "Write down an idea…"],
  saveIdea: ["保存灵感", "Save idea"],
  cancelEditing: ["取消编辑", "Cancel editing"],
  delete: ["删除", "Delete"],
  confirmDelete: ["确认删除", "Confirm delete"],
  cancel: ["取消", "Cancel"],
  noTags: ["还没有标签。", "No tags yet."],
  noTagged: ["还没有带标签的文稿。", "No tagged manuscripts yet."],
  tagCurrent: ["给当前文稿添加标签", "Tag current manuscript"],
  add: ["添加", "Add"],
  removeTag: ["移除此标签", "Remove tag"],
  trashEmpty: ["废纸篓为空。", "Trash is empty."],
  emptyTrash: ["清空废纸篓", "Empty Trash"],
  restore: ["还原", "Restore"],
  deletePermanently: ["彻底删除", "Delete permanently"],
  confirmPurge: ["确认永久删除", "Confirm permanent deletion"],
  purgeWarning: ["确认后将无法通过废纸篓还原。", "These items cannot be restored from Trash afterwards."],
  confirmEmpty: ["确认清空", "Confirm empty"],
  readOnly: ["只读预览", "Read-only preview"],
  folderContents: ["文件夹内容", "Folder contents"],
  emptyFolder: ["空文件夹", "Empty folder"],
  emptyManuscript: ["空白文稿", "Empty manuscript"],
  unreadable: ["无法读取此项目。", "This item could not be read."],
  previousPage: ["上一页", "Previous page"],
  nextPage: ["下一页", "Next page"],
} satisfies Record<string, TextPair>;

/** The purge confirmation's question: the whole trash of one place, or one item. */
export function purge_question({ keys, label, all }: PurgeRequest, en: boolean): string {
  if (all) return text([`清空「${label}」的 ${keys.length} 项？`, `Permanently delete ${keys.length} items from ${label}?`], en);
  return text([`彻底删除「${label}」？`, `Permanently delete “${label}”?`], en);
}

export const LOADING: TextPair = ["正在读取…", "Loading…"];

const TRASH_CHANGED: TextPair = ["废纸篓已发生变化，请核对列表后再操作。", "Trash changed. Review the updated list and try again."];
const IDEA_CHANGED: TextPair = ["这条灵感已变化，请核对内容。", "This idea changed. Review its contents."];
const IDEA_STALE: TextPair = ["这条灵感已变化。可以将当前文字另存为新灵感。", "This idea changed. You can save this draft as a new idea."];

/** The page's alert: its own sentence for a changed trash or idea, the client's for the codes it knows, any other text as it came. */
export function error_message(error: string, en: boolean): string {
  if (error === STALE_IDEA) return text(IDEA_STALE, en);
  if (has_code(error, ERROR_CODES.TRASH_CHANGED)) return text(TRASH_CHANGED, en);
  if (has_code(error, ERROR_CODES.IDEA_CHANGED)) return text(IDEA_CHANGED, en);
  return banner_text(error, en);
}
