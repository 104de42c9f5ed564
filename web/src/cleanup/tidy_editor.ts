// What tidying uses of the open document's editor object, and the two
// operations of the application root that apply a preview.
import type { Text } from "@codemirror/state";
import type { Chapter, Item } from "../client/records";
import { ManuscriptEditor } from "../editor/manuscript_editor";
import { composing } from "../editor/view_modes";
import type { EditorSession } from "../library/library_controller";
import type { TidyResult } from "../tidy/tidy_types";

export type TidyEditor = Pick<
  ManuscriptEditor,
  "at" | "view" | "frozen" | "inComposition" | "preview" | "flush" | "freeze" | "persistPosition" | "focus"
>;

/** Applies a document preview to the editor; whether it did. */
export type ApplyTidy = (editor: TidyEditor, previewed: Text, result: TidyResult) => boolean;

export interface FolderTidy {
  /** The documents of the open document's folder and its subfolders, in tree order. */
  members(): Item[];
  /** Writes a folder plan through the library queue; fails with the command's error text. */
  apply(editor: TidyEditor, previewed: Text, chapters: Chapter[]): Promise<void>;
}

/** The open editor object when it is a real editor (sessions stand in for it in some tests). */
export function tidy_editor(session: EditorSession | null): TidyEditor | null {
  return session instanceof ManuscriptEditor ? session : null;
}

/** Whether the editor may take a change made for `previewed`: open, not frozen, not composing, not edited since. */
export function still_previewed(editor: TidyEditor, previewed: Text, open: EditorSession | null): boolean {
  const composing_now = editor.inComposition || composing(editor.view);
  return open === (editor as unknown) && !editor.frozen && !composing_now && editor.view.state.doc === previewed;
}
