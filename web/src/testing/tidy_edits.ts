import type { TidyEdit } from "../tidy/tidy_types";

/** The text after ascending, non-overlapping edits. */
export function apply_edits(source: string, edits: readonly TidyEdit[]): string {
  let text = "";
  let at = 0;
  for (const edit of edits) {
    text += source.slice(at, edit.from) + edit.insert;
    at = edit.to;
  }
  return text + source.slice(at);
}
