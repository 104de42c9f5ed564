// The outline tree every outline view and mind map is built on.
import type { Item } from "../client/records";

export type NodeKind = "book" | "folder" | "file" | "section" | "paragraph" | "group" | "note";

/** Where a node's text begins, in the revision the outline was built from. */
export interface NodeSource {
  at: Item;
  from: number;
  revision: string;
}

export interface OutlineNode {
  id: string;
  label: string;
  kind: NodeKind;
  children: OutlineNode[];
  source: NodeSource | null;
}

export interface OutlineRow {
  node: OutlineNode;
  parent: string | null;
  depth: number;
}

export function make_node(id: string, label: string, kind: NodeKind, source: NodeSource | null): OutlineNode {
  return { id, label, kind, children: [], source };
}

/** Pre-order rows; an explicit stack, so a deep tree cannot exhaust the call stack. */
export function flatten_tree(root: OutlineNode): OutlineRow[] {
  const rows: OutlineRow[] = [];
  const stack: OutlineRow[] = [{ node: root, parent: null, depth: 0 }];
  for (let row = stack.pop(); row; row = stack.pop()) {
    rows.push(row);
    const { children } = row.node;
    for (let index = children.length - 1; index >= 0; index -= 1) {
      stack.push({ node: children[index], parent: row.node.id, depth: row.depth + 1 });
    }
  }
  return rows;
}
