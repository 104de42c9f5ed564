// The JSON records that cross the command boundary, as the page reads and writes them.

export interface Item {
  root: string;
  rel: string;
}

export interface TreeNode {
  rel: string;
  title: string;
  folder: boolean;
}

export interface Root {
  id: string;
  path: string;
  managed: boolean;
  peer: boolean;
  online: boolean;
  warning: string | null;
  nodes: TreeNode[];
}

export interface Tree {
  roots: Root[];
}

export interface Outcome {
  tree: Tree;
  selection: Item | null;
}

export interface Edit {
  from: number;
  to: number;
  text: string;
}

/** One document's edits against the revision they were computed from. */
export interface Chapter {
  at: Item;
  revision: string;
  edits: Edit[];
}

export interface Heading {
  from: number;
  line: number;
  level: number;
  title: string;
}

export interface Metrics {
  words: number;
  characters: number;
  lines: number;
  headings: Heading[];
}

export const STYLE_KINDS = ["size", "leading", "gap", "width", "indent", "align"] as const;
export type StyleKind = (typeof STYLE_KINDS)[number];

export interface Band {
  from: number;
  to: number;
  value: number;
}

export type Styles = Partial<Record<StyleKind, Band[]>>;

export interface Typesetting {
  styles: Styles;
  token: string | null;
  titleLine: boolean;
}

export type Change =
  | { kind: "welcome"; en: boolean }
  | { kind: "newPeer"; name: string }
  | { kind: "renamePeer"; root: string; name: string }
  | { kind: "newDocument"; dir: Item; en: boolean }
  | { kind: "newFolder"; dir: Item; name: string }
  | { kind: "rename"; at: Item; name: string }
  | { kind: "move"; at: Item; to: Item; before?: string }
  | { kind: "trash"; at: Item }
  | { kind: "restore"; root: string; key: string }
  | { kind: "purgeTrash"; root: string; keys: string[]; revision: string }
  | { kind: "unmount"; root: string }
  | { kind: "split"; at: Item; dir: Item; revision: string; parts: { from: number; title: string; volume: string; group: number }[] }
  | { kind: "copyDraft"; dir: Item; name: string; text: string }
  | { kind: "note"; root: string; index?: number; expected?: string; text?: string }
  | { kind: "tag"; at: Item; tag: string; remove: boolean };
