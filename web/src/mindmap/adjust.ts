// Applying stored adjustments to an outline tree, and turning a requested
// move into new adjustments. Neither modifies its inputs.
import { make_node, type OutlineNode } from "../outline/outline_node";
import type { Changes } from "./changes";

interface IndexedTree {
  root: OutlineNode;
  nodes: Map<string, OutlineNode>;
  /** Node id to parent id, in pre-order; the root has no entry. */
  parents: Map<string, string>;
}

/** Every node of `tree` by id, as `take` gives it, with its parent's id. */
function index_tree(tree: OutlineNode, take: (node: OutlineNode) => OutlineNode = (node) => node): IndexedTree {
  const nodes = new Map<string, OutlineNode>();
  const parents = new Map<string, string>();
  const stack: [OutlineNode, string | null][] = [[tree, null]];
  for (let entry = stack.pop(); entry; entry = stack.pop()) {
    const [node, parent] = entry;
    nodes.set(node.id, take(node));
    if (parent !== null) parents.set(node.id, parent);
    for (let index = node.children.length - 1; index >= 0; index -= 1) stack.push([node.children[index], node.id]);
  }
  return { root: nodes.get(tree.id)!, nodes, parents };
}

/** Whether walking up from `start` meets `ancestor` (`start` itself included). */
function lies_within(parents: Map<string, string>, start: string, ancestor: string): boolean {
  for (let at: string | undefined = start; at !== undefined; at = parents.get(at)) {
    if (at === ancestor) return true;
  }
  return false;
}

/** Childless copies of every node with their new labels, parents as in the source. */
function copy_nodes(tree: OutlineNode, labels: Map<string, string>): IndexedTree {
  return index_tree(tree, ({ id, label, kind, source }) => ({ id, label: labels.get(id) ?? label, kind, children: [], source }));
}

function add_branches(tree: IndexedTree, changes: Changes): void {
  for (const [id, label] of changes.added) {
    if (tree.nodes.has(id)) continue;
    tree.nodes.set(id, make_node(id, changes.labels.get(id) ?? label, "note", null));
    tree.parents.set(id, tree.root.id);
  }
}

/** Moves that name vanished nodes or would put a node inside itself are skipped. */
function move_nodes(tree: IndexedTree, moves: Map<string, string>): void {
  for (const [id, parent] of moves) {
    if (id === tree.root.id || !tree.nodes.has(id) || !tree.nodes.has(parent)) continue;
    if (!lies_within(tree.parents, parent, id)) tree.parents.set(id, parent);
  }
}

function sort_children(node: OutlineNode, wanted: string[]): void {
  const place = new Map<string, number>();
  wanted.forEach((id, index) => {
    if (!place.has(id)) place.set(id, index);
  });
  const rank = (child: OutlineNode) => place.get(child.id) ?? wanted.length;
  node.children.sort((a, b) => rank(a) - rank(b));
}

export function apply_changes(tree: OutlineNode, changes: Changes): OutlineNode {
  const adjusted = copy_nodes(tree, changes.labels);
  add_branches(adjusted, changes);
  move_nodes(adjusted, changes.parents);
  // A hidden node is never attached, so everything below it goes too.
  const hidden = new Set(changes.hidden);
  for (const [id, parent] of adjusted.parents) {
    if (!hidden.has(id)) adjusted.nodes.get(parent)?.children.push(adjusted.nodes.get(id)!);
  }
  for (const [id, wanted] of changes.order) {
    const node = adjusted.nodes.get(id);
    if (node) sort_children(node, wanted);
  }
  return adjusted.root;
}

/**
 * Records `id` under `parent`, before the sibling `before` (at the end when it
 * is absent or not a child there), with the target's whole sibling order.
 * A refused move answers `changes` itself.
 */
export function move_change(tree: OutlineNode, changes: Changes, id: string, parent: string, before?: string | null): Changes {
  const { nodes, parents } = index_tree(tree);
  const target = nodes.get(parent);
  if (!nodes.has(id) || !target || id === tree.id || before === id || lies_within(parents, parent, id)) return changes;
  const siblings = target.children.map((child) => child.id).filter((child) => child !== id);
  const at = before == null ? -1 : siblings.indexOf(before);
  siblings.splice(at < 0 ? siblings.length : at, 0, id);
  return {
    ...changes,
    parents: new Map(changes.parents).set(id, parent),
    order: new Map(changes.order).set(parent, siblings),
  };
}
