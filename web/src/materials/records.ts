// What the ideas, tags and trash pages read from the native side.

export type MaterialsKind = "notes" | "tags" | "trash";

/** The root's manifest with its revision; the pages read only these fields. */
export interface Materials {
  notes: string[];
  tags: Record<string, string[]>;
  trash: Record<string, string>;
  revision: string | null;
}

/** One page of a trashed entry; `next` is the byte offset of the following page. */
export interface TrashPage {
  text: string;
  next: number | null;
  folder: boolean;
}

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
