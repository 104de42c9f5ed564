// The application root's two ways of applying a cleanup: to the editor as one
// undo step, or to a whole folder on disk through the library queue.
import { isolateHistory } from "@codemirror/commands";
import { type Text, Transaction } from "@codemirror/state";
import type { CallCommand } from "../client/commands";
import { ERROR_CODES } from "../client/error_codes";
import { parent_item, parent_rel } from "../client/items";
import type { Chapter, Item, Tree } from "../client/records";
import type { EditorSession } from "../library/editor_session";
import type { LibraryController } from "../library/library_controller";
import { is_open_editor } from "../library/typeset_editor";
import type { TidyResult } from "../tidy/tidy_types";
import type { Mode } from "../editor/view_modes";
import { type FolderTidy, type TidyEditor, still_previewed } from "./tidy_editor";

export interface TidyRoot {
  /** The editor object of the open document now. */
  session(): EditorSession | null;
  mode(): Mode;
  /** Drops any view switch still waiting and switches to editing. */
  enter_edit(): void;
  next_frame(step: () => void): void;
}

export function apply_tidy(editor: TidyEditor, previewed: Text, result: TidyResult, root: TidyRoot): boolean {
  if (!still_previewed(editor, previewed, root.session())) return false;
  editor.preview(false);
  if (editor.view.state.readOnly) {
    if (root.mode() !== "edit") editor.preview(true);
    return false;
  }
  root.enter_edit();
  editor.view.dispatch({
    changes: result.edits.map(({ from, to, insert }) => ({ from, to, insert })),
    annotations: [Transaction.userEvent.of("input.format"), isolateHistory.of("full")],
  });
  root.next_frame(() => {
    if (is_open_editor(editor, root.session())) editor.focus();
  });
  return true;
}

/** The documents below the open document's folder, in the order of the tree. */
export function folder_members(tree: Tree, doc: Item | null): Item[] {
  if (!doc) return [];
  const folder = parent_rel(doc.rel);
  const nodes = tree.roots.find((root) => root.id === doc.root)?.nodes ?? [];
  return nodes
    .filter((node) => !node.folder && (folder === "" || node.rel.startsWith(`${folder}/`)))
    .map((node) => ({ root: doc.root, rel: node.rel }));
}

export function folder_tidy(controller: LibraryController, call: CallCommand): FolderTidy {
  const apply = (editor: TidyEditor, previewed: Text, chapters: Chapter[]) =>
    controller.queue_switch(async () => {
      if (!still_previewed(editor, previewed, controller.session)) throw new Error(ERROR_CODES.CONFLICT);
      // Frozen, nothing typed can slip between the check and the write.
      editor.freeze(true);
      try {
        await editor.flush();
        editor.persistPosition();
        await call("tidy_folder", { folder: parent_item(editor.at), chapters });
        await controller.open(editor.at, { flush: false, reuse: false, focus: false });
        const tree = await call("workspace", {});
        await controller.apply({ tree, selection: null }, false);
      } finally {
        if (is_open_editor(editor, controller.session)) editor.freeze(false);
      }
    }, true, "step");
  return { members: () => folder_members(controller.tree, controller.doc), apply };
}
