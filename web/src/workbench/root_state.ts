// The state of the application root: which page, view, mode, sheet and
// overlay is shown, and the flags derived from it on every render.
import type { Item, Root, Tree } from "../client/records";
import type { Prefs } from "../client/prefs";
import type { Mode } from "../editor/view_modes";
import type { ContextMenuRequest } from "../dialogs/context_menu";
import { type NameDialog, is_inline } from "../dialogs/name_dialog";
import { LIBRARY_ROOT } from "../library/tree_lookup";

export type PageKind = "settings" | "guide" | "keys" | "find" | "search" | "atlas" | "manage" | "split";
export type MaterialsKind = "notes" | "tags" | "trash";

export const MATERIALS_KINDS: readonly MaterialsKind[] = ["notes", "tags", "trash"];

export function is_material_page(kind: string): kind is MaterialsKind {
  return (MATERIALS_KINDS as readonly string[]).includes(kind);
}

export interface ExportDialog {
  document: Item | null;
  folder: Item;
}

export interface RootState {
  prefs: Prefs;
  page: PageKind | null;
  materials: MaterialsKind | null;
  mode: Mode;
  /** The tab the outline page opens with. */
  atlasStart: "outline" | "chapter";
  inspector: boolean;
  nameDialog: NameDialog | null;
  contextMenu: ContextMenuRequest | null;
  exportDialog: ExportDialog | null;
  exportBusy: boolean;
  /** A failure of the export, shown inside the export sheet while it is open. */
  exportMessage: string;
  /** The middle column shows the list although the details are wanted. */
  listForced: boolean;
  /** The middle list's filter; emptied whenever the current folder changes. */
  filter: string;
  /** The folder search starts in, taken when search opens. */
  searchFolder: Item;
  /** A position the Word preview is to show. */
  wordTarget: { at: Item; from: number } | null;
}

export function initial_state(prefs: Prefs): RootState {
  return {
    prefs,
    page: null,
    materials: null,
    mode: "edit",
    atlasStart: "outline",
    inspector: false,
    nameDialog: null,
    contextMenu: null,
    exportDialog: null,
    exportBusy: false,
    exportMessage: "",
    listForced: false,
    filter: "",
    searchFolder: LIBRARY_ROOT,
    wordTarget: null,
  };
}

export interface Derived {
  searching: boolean;
  writingView: boolean;
  detailsShown: boolean;
  nameInline: boolean;
  leftShown: boolean;
  middleShown: boolean;
  currentRoot: Root | null;
}

export function derive(state: RootState, tree: Tree, dir: Item): Derived {
  const { prefs } = state;
  const searching = state.page === "find" || state.page === "search";
  const nameInline = state.nameDialog !== null && is_inline(state.nameDialog.kind);
  return {
    searching,
    // The search pane stands beside the editor: searching keeps the writing view.
    writingView: state.materials === null && (state.page === null || searching),
    detailsShown: prefs.details && !state.listForced,
    nameInline,
    leftShown: (prefs.left && !prefs.focus) || nameInline,
    middleShown: (prefs.middle && !prefs.focus) || searching,
    currentRoot: tree.roots.find((root) => root.id === dir.root) ?? null,
  };
}
