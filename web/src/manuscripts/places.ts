// What the middle column lists: the places of the scope picker and the
// document cards of the current folder.
import { base_name, item_key, path_label } from "../client/items";
import type { Item, Root, Tree, TreeNode } from "../client/records";
import { LIBRARY_NAME } from "../client/client_texts";
import { text } from "../client/language";
import { folder_documents } from "../library/tree_lookup";
import { MANUSCRIPTS_TEXTS } from "./manuscripts_texts";

export interface ScopeOption {
  item: Item;
  key: string;
  label: string;
  disabled: boolean;
}

export function place_root_label(root: Root, en: boolean): string {
  return root.managed ? text(LIBRARY_NAME, en) : path_label(root.path);
}

/** Every root, each followed by its folders unless only roots are wanted; an offline root's places cannot be chosen. */
export function scope_options(tree: Tree, roots_only: boolean, en: boolean): ScopeOption[] {
  const options: ScopeOption[] = [];
  for (const root of tree.roots) {
    const label = place_root_label(root, en);
    const disabled = !root.online;
    const item = { root: root.id, rel: "" };
    options.push({ item, key: item_key(item), label, disabled });
    if (roots_only) continue;
    for (const node of root.nodes) {
      if (!node.folder) continue;
      const folder = { root: root.id, rel: node.rel };
      options.push({ item: folder, key: item_key(folder), label: `${label} / ${node.rel}`, disabled });
    }
  }
  return options;
}

/** The heading of the list: the folder's name, or the root's. */
export function folder_title(tree: Tree, dir: Item, en: boolean): string {
  if (dir.rel !== "") return base_name(dir.rel);
  const root = tree.roots.find((candidate) => candidate.id === dir.root);
  return root && !root.managed ? path_label(root.path) : text(MANUSCRIPTS_TEXTS.manuscripts, en);
}

/** The documents directly in the folder whose rel and title hold the filter, letter case aside. */
export function folder_cards(tree: Tree, dir: Item, filter: string): TreeNode[] {
  const root = tree.roots.find((candidate) => candidate.id === dir.root);
  const documents = root ? folder_documents(root.nodes, dir.rel) : [];
  const needle = filter.toLocaleLowerCase();
  if (needle === "") return documents;
  return documents.filter((node) => `${node.rel} ${node.title}`.toLocaleLowerCase().includes(needle));
}
