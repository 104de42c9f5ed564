// What the ideas, tags and trash pages read from the native side.

export type MaterialsKind = "notes" | "tags" | "trash";

/** The unsaved idea of one root; `index` and `original` only while a saved idea is edited. */
export interface IdeaDraft {
  text: string;
  index?: number;
  original?: string;
}

/** The open confirmation of a permanent deletion. */
export interface PurgeRequest {
  keys: string[];
  revision: string;
  label: string;
  all: boolean;
}
