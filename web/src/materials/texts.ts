// The sentences of the ideas, tags and trash pages, Chinese first.
import { ERROR_CODES, has_code } from "../client/error_codes";
import type { MaterialsKind } from "./records";
import { STALE_IDEA } from "./materials_model";

type Pair = readonly [string, string];

export const pick = (pair: Pair, en: boolean): string => pair[en ? 1 : 0];

export const PAGE_TITLES: Record<MaterialsKind, Pair> = {
  notes: ["灵感箱", "Ideas"],
  tags: ["标签", "Tags"],
  trash: ["废纸篓", "Trash"],
};

export const LOADING: Pair = ["正在读取…", "Loading…"];

const TRASH_CHANGED: Pair = ["废纸篓已发生变化，请核对列表后再操作。", "Trash changed. Review the updated list and try again."];
const IDEA_CHANGED: Pair = ["这条灵感已变化，请核对内容。", "This idea changed. Review its contents."];
const IDEA_STALE: Pair = ["这条灵感已变化。可以将当前文字另存为新灵感。", "This idea changed. You can save this draft as a new idea."];

/** The page's alert: its own sentence for a changed trash or idea, any other text as it came. */
export function error_message(error: string, en: boolean): string {
  if (error === STALE_IDEA) return pick(IDEA_STALE, en);
  if (has_code(error, ERROR_CODES.TRASH_CHANGED)) return pick(TRASH_CHANGED, en);
  if (has_code(error, ERROR_CODES.IDEA_CHANGED)) return pick(IDEA_CHANGED, en);
  return error;
}
