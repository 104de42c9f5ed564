// What tidying uses of the open document's editor object, and the two
// operations of the application root that apply a preview.
import type { Text } from "@codemirror/state";
import type { Chapter, Item } from "../client/records";
import type { ManuscriptEditor } from "../editor/manuscript_editor";
import type { EditorSession } from "../library/editor_session";
import type { TidyResult } from "../tidy/tidy_types";
import { is_composing, is_open_editor, real_editor } from "../library/typeset_editor";

export type TidyEditor = Pick<
  ManuscriptEditor,
  "at" | "view" | "frozen" | "inComposition" | "preview" | "flush" | "freeze" | "persistPosition" | "focus" | "takeWritten"
>;

/** Applies a document preview to the editor; whether it did. */
export type ApplyTidy = (editor: TidyEditor, previewed: Text, result: TidyResult) => boolean;

export interface FolderTidy {
  /** The documents of the open document's folder and its subfolders, in tree order. */
  members(): Item[];
  /** Writes a folder plan through the library queue; fails with the command's error text. */
  apply(editor: TidyEditor, previewed: Text, chapters: Chapter[]): Promise<void>;
}

export const tidy_editor: (session: EditorSession | null) => TidyEditor | null = real_editor;

/** Whether the editor may take a change made for `previewed`: open, not frozen, not composing, not edited since. */
export function still_previewed(editor: TidyEditor, previewed: Text, open: EditorSession | null): boolean {
  return is_open_editor(editor, open) && !editor.frozen && !is_composing(editor) && editor.view.state.doc === previewed;
}
