// The idea being written, kept per root in local storage so it survives a
// restart. Whatever cannot be read or written counts as an empty draft.
import type { Materials } from "../client/records";
import { type KeyStore, read_key, remove_key, write_key } from "../client/storage";
import type { IdeaDraft } from "./records";

export const DRAFT_PREFIX = "penwick12.noteDraft.";

export const EMPTY_DRAFT: IdeaDraft = { text: "" };

export const draft_key = (root: string): string => DRAFT_PREFIX + root;

/** The JSON text of a draft, always with the same key order, so equal drafts give equal texts. */
export function draft_json(draft: IdeaDraft): string {
  if (draft.index === undefined) return JSON.stringify({ text: draft.text });
  return JSON.stringify({ text: draft.text, index: draft.index, original: draft.original });
}

export function parse_draft(text: string | null): IdeaDraft {
  if (text === null) return EMPTY_DRAFT;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return EMPTY_DRAFT;
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return EMPTY_DRAFT;
  const { text: body, index, original } = value as Record<string, unknown>;
  if (typeof body !== "string") return EMPTY_DRAFT;
  if (index === undefined && original === undefined) return { text: body };
  const whole = typeof index === "number" && Number.isInteger(index) && index >= 0;
  if (!whole || typeof original !== "string") return EMPTY_DRAFT;
  return { text: body, index, original };
}

export function read_draft(root: string, store: KeyStore | null): IdeaDraft {
  return parse_draft(read_key(draft_key(root), store));
}

/** An empty new idea leaves no key behind. */
export function write_draft(root: string, draft: IdeaDraft, store: KeyStore | null): void {
  if (draft.text === "" && draft.index === undefined) remove_key(draft_key(root), store);
  else write_key(draft_key(root), draft_json(draft), store);
}

/** Whether the idea the draft edits is no longer what was loaded into the composer. */
export function edits_changed_idea(draft: IdeaDraft, materials: Materials | null): boolean {
  if (draft.index === undefined) return false;
  return materials?.notes[draft.index] !== draft.original;
}

/** The draft after the idea at `deleted` went away: it stops editing that one and follows a later one. */
export function draft_after_deletion(draft: IdeaDraft, deleted: number): IdeaDraft {
  if (draft.index === undefined || draft.index < deleted) return draft;
  if (draft.index === deleted) return EMPTY_DRAFT;
  return { ...draft, index: draft.index - 1 };
}

/**
 * The draft once `saved` went in, `saved` being the draft as it was sent.
 * A new idea loses the text saved from its start; an edit of the same idea
 * keeps its text and goes on, the saved text now its original, whether or
 * not a word was typed before the answer came. Any other draft stays as it is.
 */
export function draft_after_save(draft: IdeaDraft, saved: IdeaDraft): IdeaDraft {
  if (saved.index === undefined) {
    if (draft.index !== undefined || !draft.text.startsWith(saved.text)) return draft;
    return { text: draft.text.slice(saved.text.length) };
  }
  if (draft.index !== saved.index || draft.original !== saved.original) return draft;
  return { ...draft, original: saved.text.trim() };
}
