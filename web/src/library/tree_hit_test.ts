import type { Item } from "../client/records";

export interface TreeHit {
  item: Item;
  folder: boolean;
  before: boolean;
}

/**
 * Finds the row at a point of a tree's scrolling element, drawn or not:
 * `position` is the point's distance from the top of the tree's content. A
 * point between the rows the tree builds (on the space that stands in for the
 * others, which shows while the tree catches up with a scroll) still names its row.
 */
export type RowLocator = (position: number) => TreeHit | null;

const locators = new WeakMap<Element, RowLocator>();

/** Lets the hit test find the rows of `tree` that it has not drawn; returns the way to stop. */
export function locate_rows(tree: Element, locate: RowLocator): () => void {
  locators.set(tree, locate);
  return () => {
    if (locators.get(tree) === locate) locators.delete(tree);
  };
}

/** Whether a point `offset` pixels below a row's top edge lies in the top 28 % of its `height`. */
export function in_top_edge(offset: number, height: number): boolean {
  // As 7/25, so that exactly 28 % falls on the inside (0.28 × 100 is above 28 in binary).
  return offset * 25 < 7 * height;
}

/** The tree row under a client point, if any. */
export function tree_hit_test(x: number, y: number, document: Document = globalThis.document): TreeHit | null {
  const under = document.elementFromPoint(x, y);
  const row = under?.closest<HTMLElement>("[data-tree-rel]");
  if (row) {
    const box = row.getBoundingClientRect();
    return {
      item: { root: row.dataset.root ?? "", rel: row.dataset.treeRel ?? "" },
      folder: row.dataset.folder === "true",
      before: in_top_edge(y - box.top, box.height),
    };
  }
  const tree = under?.closest("[role=tree]");
  const locate = tree && locators.get(tree);
  if (!tree || !locate) return null;
  return locate(y - tree.getBoundingClientRect().top - tree.clientTop + tree.scrollTop);
}
