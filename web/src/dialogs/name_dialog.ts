// The one dialog that asks for a name or a confirmation before a library
// change, and the one `Change` each of its submissions makes.
import { path_label } from "../client/items";
import type { Change, Item, Tree } from "../client/records";
import { LIBRARY_NAME } from "../client/client_texts";
import { text } from "../client/language";

export type NameDialogKind = "folder" | "rename" | "remove" | "unmount" | "reload";
export type Placement = "peer" | "inside";

export interface NameDialog {
  kind: NameDialogKind;
  at: Item;
  /** The name being edited, or the name shown in a confirmation. */
  text: string;
  /** Only for "folder": beside the library or inside `at`. */
  placement?: Placement;
}

/** "folder" and "rename" edit a name in the sidebar; the others confirm in a sheet. */
export function is_inline(kind: NameDialogKind): boolean {
  return kind === "folder" || kind === "rename";
}

/**
 * Whether a confirmation's step can be undone: a trashed entry is restored
 * from the trash, an unmounted folder added again. Enter confirms those;
 * a reload drops the unsaved edits for good, so its focus starts on Cancel.
 */
export function can_undo(kind: NameDialogKind): boolean {
  return kind === "remove" || kind === "unmount";
}

export function can_confirm(dialog: NameDialog): boolean {
  return !is_inline(dialog.kind) || dialog.text.trim() !== "";
}

/** How a folder or root is named in the dialog's location choice. */
export function folder_label(at: Item, tree: Tree, en: boolean): string {
  if (at.rel !== "") return at.rel;
  if (at.root === "managed") return text(LIBRARY_NAME, en);
  return path_label(tree.roots.find((root) => root.id === at.root)?.path ?? "");
}

/** The change a confirmed dialog makes; the name goes as typed, blanks included ("reload" makes none). */
export function change_of(dialog: NameDialog): Change | null {
  const { at, text } = dialog;
  switch (dialog.kind) {
    case "remove":
      return { kind: "trash", at };
    case "unmount":
      return { kind: "unmount", root: at.root };
    case "folder":
      return dialog.placement === "peer" ? { kind: "newPeer", name: text } : { kind: "newFolder", dir: at, name: text };
    case "rename":
      return at.rel === "" ? { kind: "renamePeer", root: at.root, name: text } : { kind: "rename", at, name: text };
    case "reload":
      return null;
  }
}
