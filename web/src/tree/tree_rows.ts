// The rows of the library tree: every root, and below each expanded root or
// folder its entries, in the order the library gives them. Nothing is sorted
// or filtered; an entry whose folder is not shown (collapsed, missing, or
// listed after it) is simply left out.
import { base_name, item_key, parent_item, parent_rel, path_label } from "../client/items";
import type { Item, Root, TreeNode } from "../client/records";
import { text } from "../client/language";
import type { IconName } from "../ui/icons";
import { TREE_TEXTS } from "./tree_texts";

export interface TreeRow {
  item: Item;
  /** The row's item key, which also identifies it among its siblings on the page. */
  key: string;
  label: string;
  /** True for root and folder rows. */
  folder: boolean;
  isRoot: boolean;
  depth: number;
  icon: IconName;
  offline: boolean;
  /**
   * The row's place among the rows shown beside it under the same root or
   * folder (the roots among the roots), from 1, and how many those are. The
   * tree builds only the rows in view, so assistive technology learns these
   * from the rows and not by counting elements.
   */
  setPosition: number;
  setSize: number;
}

const DEEPEST_INDENT = 10;

/** Where a row's content starts, in pixels from the tree's left edge. */
export function row_indent(depth: number): number {
  return 8 + 12 * Math.min(depth, DEEPEST_INDENT);
}

export function root_label(root: Root, en: boolean): string {
  return root.managed ? text(TREE_TEXTS.manuscripts, en) : path_label(root.path);
}

export function document_title(node: TreeNode, en: boolean): string {
  return node.title || text(TREE_TEXTS.untitled, en);
}

function root_row(root: Root, en: boolean): TreeRow {
  const item = { root: root.id, rel: "" };
  return {
    item,
    key: item_key(item),
    label: root_label(root, en),
    folder: true,
    isRoot: true,
    depth: 0,
    icon: root.managed || root.peer ? "folder" : "mount",
    offline: !root.online,
    setPosition: 0,
    setSize: 0,
  };
}

function node_row(root: Root, node: TreeNode, en: boolean): TreeRow {
  const item = { root: root.id, rel: node.rel };
  return {
    item,
    key: item_key(item),
    label: node.folder ? base_name(node.rel) : document_title(node, en),
    folder: node.folder,
    isRoot: false,
    depth: node.rel.split("/").length,
    icon: node.folder ? "folder" : "doc",
    offline: false,
    setPosition: 0,
    setSize: 0,
  };
}

/** Numbers every row among its siblings, once all rows are known. */
function number_siblings(rows: TreeRow[]): void {
  const sets = new Map<string, TreeRow[]>();
  for (const row of rows) {
    const parent = row.isRoot ? "" : item_key(parent_item(row.item));
    const set = sets.get(parent);
    if (set) set.push(row);
    else sets.set(parent, [row]);
  }
  for (const set of sets.values()) {
    set.forEach((row, index) => {
      row.setPosition = index + 1;
      row.setSize = set.length;
    });
  }
}

export function tree_rows(roots: readonly Root[], opened: ReadonlySet<string>, en: boolean): TreeRow[] {
  const rows: TreeRow[] = [];
  for (const root of roots) {
    const head = root_row(root, en);
    rows.push(head);
    const shown = new Set<string>(opened.has(head.key) ? [""] : []);
    const seen = new Set<string>();
    for (const node of root.nodes) {
      // A rel listed twice would give two rows one identity.
      if (!shown.has(parent_rel(node.rel)) || seen.has(node.rel)) continue;
      seen.add(node.rel);
      const row = node_row(root, node, en);
      rows.push(row);
      if (node.folder && opened.has(row.key)) shown.add(node.rel);
    }
  }
  number_siblings(rows);
  return rows;
}

/** The keys of the open document and the current folder, when the tree marks them. */
export interface SelectedKeys {
  current: string | null;
  dir: string | null;
}

/**
 * Which row to bring into view when the selection changes: the open document
 * when it is new, else the current folder when that is new, each only when
 * it has a row. A document opened in a collapsed folder shows its folder.
 */
export function row_to_show(before: SelectedKeys, now: SelectedKeys, rows: ReadonlyMap<string, number>): string | null {
  const candidates = now.current !== before.current ? [now.current, now.dir] : now.dir !== before.dir ? [now.dir] : [];
  return candidates.find((key): key is string => key !== null && rows.has(key)) ?? null;
}
