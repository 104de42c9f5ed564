// The context menu of a tree row or a list card: its entries by the kind of
// row, and its place, kept inside the window.
import { base_name, path_label } from "../client/items";
import type { Item, Root } from "../client/records";
import type { TextPair } from "../client/language";
import { CONTEXT_MENU_TEXTS } from "./dialogs_texts";
import type { NameDialog } from "./name_dialog";

export interface ContextMenuRequest {
  item: Item;
  /** True for root and folder rows. */
  folder: boolean;
  x: number;
  y: number;
}

export type ContextAction = { kind: "new"; dir: Item } | { kind: "dialog"; dialog: NameDialog };

export interface ContextEntry {
  label: TextPair;
  action: ContextAction;
}

export function context_entries(item: Item, folder: boolean, roots: readonly Root[]): ContextEntry[] {
  const entries: ContextEntry[] = [];
  const dialog = (label: TextPair, value: NameDialog) => entries.push({ label, action: { kind: "dialog", dialog: value } });
  if (folder) {
    entries.push({ label: CONTEXT_MENU_TEXTS.newManuscript, action: { kind: "new", dir: item } });
    dialog(CONTEXT_MENU_TEXTS.newSubfolder, { kind: "folder", at: item, text: "" });
  }
  if (item.rel !== "") {
    // Renaming starts from the file name, extension included.
    dialog(CONTEXT_MENU_TEXTS.rename, { kind: "rename", at: item, text: base_name(item.rel) });
    dialog(CONTEXT_MENU_TEXTS.trash, { kind: "remove", at: item, text: base_name(item.rel) });
  } else if (item.root !== "managed") {
    const root = roots.find((candidate) => candidate.id === item.root);
    if (root?.peer) dialog(CONTEXT_MENU_TEXTS.rename, { kind: "rename", at: item, text: path_label(root.path) });
    dialog(CONTEXT_MENU_TEXTS.unmount, { kind: "unmount", at: item, text: "" });
  }
  return entries;
}

/** Room kept free at the right and bottom edges for the menu, and the margin at the top and left. */
const MENU_WIDTH_ROOM = 180;
const MENU_HEIGHT_ROOM = 170;
const EDGE = 4;

export function menu_position(x: number, y: number, inner_width: number, inner_height: number): { left: number; top: number } {
  return {
    left: Math.max(EDGE, Math.min(x, inner_width - MENU_WIDTH_ROOM)),
    top: Math.max(EDGE, Math.min(y, inner_height - MENU_HEIGHT_ROOM)),
  };
}
