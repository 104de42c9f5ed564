// The application root's two ways of applying a cleanup: to the editor as one
// undo step, or to a whole folder on disk through the library queue, the
// open manuscript's part then taken into its editor as one undo step too.
import { isolateHistory } from "@codemirror/commands";
import { type Text, Transaction, type TransactionSpec } from "@codemirror/state";
import { type CallCommand, read_document_bytes } from "../client/commands";
import { ERROR_CODES } from "../client/error_codes";
import { parent_item, parent_rel, same_item } from "../client/items";
import type { Chapter, Item, Tree } from "../client/records";
import type { EditorSession } from "../library/editor_session";
import type { LibraryController } from "../library/library_controller";
import { is_open_editor } from "../library/typeset_editor";
import type { TidyEdit, TidyResult } from "../tidy/tidy_types";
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

/** A cleanup's edits of the open text as one change: an undo step of its own, marked as formatting. */
function tidy_change(edits: readonly TidyEdit[]): TransactionSpec {
  return {
    changes: edits,
    annotations: [Transaction.userEvent.of("input.format"), isolateHistory.of("full")],
  };
}

export function apply_tidy(editor: TidyEditor, previewed: Text, result: TidyResult, root: TidyRoot): boolean {
  if (!still_previewed(editor, previewed, root.session())) return false;
  editor.preview(false);
  if (editor.view.state.readOnly) {
    if (root.mode() !== "edit") editor.preview(true);
    return false;
  }
  root.enter_edit();
  editor.view.dispatch(tidy_change(result.edits));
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

/**
 * After a folder renumber has been written, the open manuscript's part of it
 * goes into its editor as one undo step, the revision written taken as saved,
 * so that the writer's history, caret and focus stay; when what is on disk
 * is not what the edits give, the manuscript is read anew from disk.
 */
async function take_in_renumber(editor: TidyEditor, chapters: Chapter[], controller: LibraryController, call: CallCommand): Promise<void> {
  const own = chapters.find((chapter) => same_item(chapter.at, editor.at));
  if (!own || own.edits.length === 0) return;
  const written = await read_document_bytes(editor.at, "read_document", call);
  const typesetting = await call("read_typesetting", { at: editor.at, revision: written.revision });
  const change = tidy_change(own.edits.map(({ from, to, text }) => ({ from, to, insert: text })));
  if (!editor.takeWritten(change, written, typesetting)) await controller.open(editor.at, { flush: false, reuse: false });
}

/** Writes a folder plan with the open editor frozen, takes in the open manuscript's part and refreshes the tree. */
async function write_folder_plan(
  editor: TidyEditor,
  previewed: Text,
  chapters: Chapter[],
  controller: LibraryController,
  call: CallCommand,
): Promise<void> {
  if (!still_previewed(editor, previewed, controller.session)) throw new Error(ERROR_CODES.CONFLICT);
  // Frozen, nothing typed can slip between the check and the write.
  editor.freeze(true);
  try {
    await editor.flush();
    editor.persistPosition();
    await call("tidy_folder", { folder: parent_item(editor.at), chapters });
    await take_in_renumber(editor, chapters, controller, call);
    const tree = await call("workspace", {});
    await controller.apply({ tree, selection: null }, false);
  } finally {
    if (is_open_editor(editor, controller.session)) editor.freeze(false);
  }
}

export function folder_tidy(controller: LibraryController, call: CallCommand): FolderTidy {
  const apply = (editor: TidyEditor, previewed: Text, chapters: Chapter[]) =>
    controller.queue_switch(
      () => {
        // What is typed from Apply on goes in at the open manuscript's caret, whatever becomes of the plan, unless the writer clicks elsewhere meanwhile.
        controller.focus_editor();
        return write_folder_plan(editor, previewed, chapters, controller, call);
      },
      true,
      "step",
    );
  return { members: () => folder_members(controller.tree, controller.doc), apply };
}
