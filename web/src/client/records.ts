// The JSON records that cross the command boundary, as the page reads and writes them.
import type { Align } from "./prefs";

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

export interface Hit {
  item: Item;
  at: number;
  excerpt: string;
}

/** One page of `find_in_library`'s hits and the number of them all. */
export interface SearchResult {
  total: number;
  hits: Hit[];
}

/** One manuscript's summary as `book_outline` answers it. */
export interface OutlineEntry {
  at: Item;
  revision: string;
  words: number;
  units: number;
  title: string;
  headings: Heading[];
}

/** One non-empty line of a chapter as `chapter_outline` answers it. */
export interface Paragraph {
  from: number;
  title: string;
}

/** `Changes` as it crosses the command boundary. */
export interface ChangesRecord {
  labels: Record<string, string>;
  parents: Record<string, string>;
  order: Record<string, string[]>;
  added: Record<string, string>;
  hidden?: string[];
}

/** A mind map's stored adjustments and the revision of their file, as `load_diagram` answers them. */
export interface DiagramState {
  revision: string | null;
  changes: ChangesRecord;
}

// The Word preview's records: lengths are CSS pixels at 100 %, positions UTF-16
// units of the manuscript text.

export interface Geometry {
  width: number;
  height: number;
  marginX: number;
  marginY: number;
  /** Font sizes by line level: 0 body, 1 to 6 headings, 7 the title line. */
  sizes: number[];
}

export interface PreparedPreview {
  /** One entry per page plus the total: the flow height before each page. */
  flow: number[];
  geometry: Geometry;
  /** The manuscript position where each page begins. */
  starts: number[];
}

export interface RowLayout {
  height: number;
  margin: number;
  indent: number;
  align: Align | null;
}

export interface Run {
  start: number;
  end: number;
  source: number;
  bold: boolean;
  italic: boolean;
  /** Absent or null: the line's own size. */
  size?: number | null;
}

export interface PageLine {
  layout: RowLayout;
  text: string;
  from: number;
  top: number;
  level: number;
  first: boolean;
  last: boolean;
  rule: boolean;
  runs: Run[];
}

/** The page layout of the Word preview and export; the native side fills in what is left out. */
export interface WordStyle {
  align?: Align;
  size?: number;
  leading?: number;
  gap?: number;
  width?: number;
  indent?: number;
}

/** What `pick_folder` does with the chosen folder: mount it beside the library, or move the library there. */
export type FolderAction = "mount" | "migrate";

/** The file type of an exported mind map. */
export type MapFormat = "svg" | "opml" | "mm";
