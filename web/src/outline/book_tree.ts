// The tree of one manuscript from its headings, and of a whole scope.
import { is_chapter_title, is_volume_title } from "../analysis/chapter_patterns";
import { base_name } from "../client/items";
import type { Item, OutlineEntry } from "../client/records";
import { node_id, RepeatCounter } from "./node_id";
import { make_node, type OutlineNode } from "./outline_node";

export function document_outline(entry: OutlineEntry): OutlineNode {
  const { at, revision } = entry;
  const file = make_node(node_id("file", at.rel), entry.title || base_name(at.rel), "file", { at, from: 0, revision });
  const repeats = new RepeatCounter();
  let volume: OutlineNode | null = null;
  let level_one: OutlineNode | null = null;
  let chapter: OutlineNode | null = null;
  for (const { from, level, title } of entry.headings) {
    const n = repeats.next(node_id(level, title));
    const node = make_node(node_id("heading", at.rel, level, title, n), title, "section", { at, from, revision });
    if (is_volume_title(title)) {
      file.children.push(node);
      volume = level_one = node;
      chapter = null;
    } else if (is_chapter_title(title)) {
      (volume ?? (level === 2 ? level_one : null) ?? file).children.push(node);
      chapter = node;
      if (level === 1) level_one = node;
    } else if (level === 1) {
      (volume ?? file).children.push(node);
      level_one = node;
      chapter = null;
    } else {
      (chapter ?? level_one ?? volume ?? file).children.push(node);
    }
  }
  return file;
}

/** A scope that is one manuscript: its outline as the root, without a title heading that repeats the name. */
function manuscript_tree(entry: OutlineEntry): OutlineNode {
  const file = document_outline(entry);
  const [first, ...rest] = file.children;
  const repeats_title = first !== undefined && first.label === file.label && first.source?.from === 0;
  return { ...file, id: "root", kind: "book", children: repeats_title ? [...first.children, ...rest] : file.children };
}

export function book_tree(entries: OutlineEntry[], scope_label: string, scope: Item): OutlineNode {
  if (entries.length === 1 && entries[0].at.rel === scope.rel) return manuscript_tree(entries[0]);
  const root = make_node("root", scope_label, "book", null);
  const folders = new Map<string, OutlineNode>();
  for (const entry of entries) {
    const below = scope.rel === "" ? entry.at.rel : entry.at.rel.slice(scope.rel.length + 1);
    let holder = root;
    let path = "";
    for (const segment of below.split("/").slice(0, -1)) {
      path = path === "" ? segment : `${path}/${segment}`;
      let folder = folders.get(path);
      if (!folder) {
        folder = make_node(node_id("dir", scope.rel, path), segment, "folder", null);
        folders.set(path, folder);
        holder.children.push(folder);
      }
      holder = folder;
    }
    holder.children.push(document_outline(entry));
  }
  return root;
}
