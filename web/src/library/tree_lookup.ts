import { parent_rel } from "../client/items";
import type { Item, Tree, TreeNode } from "../client/records";

export const LIBRARY_ROOT: Item = { root: "managed", rel: "" };

/** The node an item names; none for a root item or a root the tree lacks. */
export function find_node(tree: Tree, item: Item | null | undefined): TreeNode | null {
  if (!item || item.rel === "") return null;
  const root = tree.roots.find((candidate) => candidate.id === item.root);
  return root?.nodes.find((node) => node.rel === item.rel) ?? null;
}

/** The documents directly inside a folder, in tree order. */
export function folder_documents(nodes: readonly TreeNode[], rel: string): TreeNode[] {
  return nodes.filter((node) => !node.folder && parent_rel(node.rel) === rel);
}

export function has_root(tree: Tree, id: string): boolean {
  return tree.roots.some((root) => root.id === id);
}
