// The entries of one folder in stored order, and the move that shifts one of
// them by a place: the library inserts it before a named sibling, or at the end.
import { base_name, parent_rel } from "../client/items";
import type { Change, Item, Tree, TreeNode } from "../client/records";

export type Direction = "up" | "down";

/** The folder's own entries (volumes and chapters), in the tree's order; none for a root the tree lacks. */
export function folder_entries(tree: Tree, dir: Item): TreeNode[] {
  const root = tree.roots.find((candidate) => candidate.id === dir.root);
  return root ? root.nodes.filter((node) => parent_rel(node.rel) === dir.rel) : [];
}

export function can_move(entries: readonly TreeNode[], index: number, direction: Direction): boolean {
  return direction === "up" ? index > 0 : index < entries.length - 1;
}

/** Up goes before the entry above; down before the one two below, or to the end from the last but one. */
export function move_change(entries: readonly TreeNode[], index: number, dir: Item, direction: Direction): Change | null {
  if (!can_move(entries, index, direction)) return null;
  const at = { root: dir.root, rel: entries[index].rel };
  const sibling = direction === "up" ? entries[index - 1] : entries[index + 2];
  return sibling ? { kind: "move", at, to: dir, before: base_name(sibling.rel) } : { kind: "move", at, to: dir };
}
