// What the outline page shows, decided without the page: scope names and
// choices, the visible outline rows, the chapter a chapter map shows and the
// keys its maps are stored under.
import { base_name, item_key, path_label, same_item } from "../client/items";
import type { Item, OutlineEntry, Root, Tree } from "../client/records";
import { LIBRARY_NAME } from "../client/client_texts";
import { grouped, text } from "../client/language";
import { document_outline } from "../outline/book_tree";
import { node_id } from "../outline/node_id";
import { type OutlineNode, type OutlineRow, flatten_tree } from "../outline/outline_node";
import { type PickedChapter, pick_chapter } from "../outline/pick_chapter";
import { OUTLINEPAGE_TEXTS, summary_text } from "./outlinepage_texts";

export type AtlasTab = "outline" | "book" | "chapter";

/** The manuscript and node wanted on the chapter tab; without an id, the caret's or the first chapter. */
export interface ChapterChoice {
  at: Item;
  id?: string;
}

export interface ScopeChoice {
  key: string;
  item: Item;
  label: string;
}

export const OUTLINE_ROW_HEIGHT = 36;

function root_label(root: Root | undefined, en: boolean): string {
  if (!root || root.managed) return text(LIBRARY_NAME, en);
  return path_label(root.path);
}

export function scope_label(scope: Item, workspace: Tree, en: boolean): string {
  if (scope.rel !== "") return base_name(scope.rel);
  return root_label(
    workspace.roots.find((root) => root.id === scope.root),
    en,
  );
}

/** Every online root, then its folders in the tree's order; the open manuscript last. */
export function scope_choices(workspace: Tree, doc: Item | null, en: boolean): ScopeChoice[] {
  const choices: ScopeChoice[] = [];
  const add = (item: Item, label: string) => choices.push({ key: item_key(item), item, label });
  const online = workspace.roots.filter((root) => root.online);
  for (const root of online) {
    const label = root_label(root, en);
    add({ root: root.id, rel: "" }, label);
    for (const node of root.nodes) if (node.folder) add({ root: root.id, rel: node.rel }, `${label} / ${node.rel}`);
  }
  if (doc && online.some((root) => root.id === doc.root)) add(doc, text(OUTLINEPAGE_TEXTS.currentManuscript, en) + base_name(doc.rel));
  return choices;
}

/** The outline list leaves the root out unless it stands for a manuscript. */
export function outline_rows(book: OutlineNode): OutlineRow[] {
  const rows = flatten_tree(book);
  return book.source ? rows : rows.slice(1);
}

export function visible_rows(rows: OutlineRow[], document_filter: Item | null, filter_text: string): OutlineRow[] {
  const wanted = filter_text.trim().toLowerCase();
  return rows.filter(
    ({ node }) => (!document_filter || same_item(node.source?.at, document_filter)) && (wanted === "" || node.label.toLowerCase().includes(wanted)),
  );
}

export function row_indent(depth: number, root_has_source: boolean): number {
  return Math.min(Math.max(0, root_has_source ? depth : depth - 1), 5) * 14 + 5;
}

export interface ChapterPick {
  entry: OutlineEntry;
  chapter: PickedChapter;
}

/**
 * The chosen manuscript, else the open one, else the first; its chapter by
 * the chosen id, else at the caret when it is the open manuscript, else at 0.
 */
export function chapter_pick(entries: OutlineEntry[], choice: ChapterChoice | null, doc: Item | null, caret: number): ChapterPick | null {
  const wanted = choice?.at ?? doc;
  const entry = entries.find((candidate) => same_item(candidate.at, wanted)) ?? entries[0];
  if (!entry) return null;
  const offset = same_item(entry.at, doc) ? caret : 0;
  return { entry, chapter: pick_chapter(entry, offset, choice?.id) };
}

export const book_map_key = (scope: Item): string => node_id("book", scope.rel);

export const chapter_map_key = (entry: OutlineEntry, chapter: OutlineNode): string => node_id("chapter", entry.at.rel, chapter.id);

/** The chapter select's rows: the manuscript's outline, indented by depth. */
export function chapter_options(entry: OutlineEntry, en: boolean): { id: string; label: string }[] {
  return flatten_tree(document_outline(entry)).map(({ node, depth }) => ({
    id: node.id,
    label: "\u3000".repeat(Math.min(depth, 3)) + (node.kind === "file" ? text(OUTLINEPAGE_TEXTS.wholeManuscript, en) : node.label),
  }));
}

export function summary_line(entries: OutlineEntry[], en: boolean): string {
  const words = entries.reduce((sum, entry) => sum + entry.words, 0);
  return summary_text(entries.length, grouped(words, en), en);
}
