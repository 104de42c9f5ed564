import type { Item } from "../client/records";

export interface TreeHit {
  item: Item;
  folder: boolean;
  before: boolean;
}

/** The tree row under a client point, if any. */
export function tree_hit_test(x: number, y: number, document: Document = globalThis.document): TreeHit | null {
  const row = document.elementFromPoint(x, y)?.closest<HTMLElement>("[data-tree-rel]");
  if (!row) return null;
  const box = row.getBoundingClientRect();
  return {
    item: { root: row.dataset.root ?? "", rel: row.dataset.treeRel ?? "" },
    folder: row.dataset.folder === "true",
    // The top 28 % of the row, as 7/25 so that exactly 28 % falls on the inside (0.28 × 100 is above 28 in binary).
    before: (y - box.top) * 25 < 7 * box.height,
  };
}
