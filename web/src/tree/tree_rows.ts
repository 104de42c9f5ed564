// The rows of the library tree: every root, and below each expanded root or
// folder its entries, in the order the library gives them. Nothing is sorted
// or filtered; an entry whose folder is not shown (collapsed, missing, or
// listed after it) is simply left out.
import { base_name, item_key, parent_rel, path_label } from "../client/items";
import type { Item, Root, TreeNode } from "../client/records";
import type { IconName } from "../ui/icons";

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
}

const DEEPEST_INDENT = 10;

/** Where a row's content starts, in pixels from the tree's left edge. */
export function row_indent(depth: number): number {
  return 8 + 12 * Math.min(depth, DEEPEST_INDENT);
}

export function root_label(root: Root, en: boolean): string {
  return root.managed ? (en ? "Manuscripts" : "文稿箱") : path_label(root.path);
}

export function document_title(node: TreeNode, en: boolean): string {
  return node.title || (en ? "Untitled Manuscript" : "无标题文稿");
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
  };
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
  return rows;
}
