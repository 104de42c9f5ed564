// The root's apply of a palette style to the open document: from any view
// mode, it switches to editing and formats the selection, or in the Word
// preview the range that the preview stands for.
import { EditorSelection } from "@codemirror/state";
import type { Mode } from "../editor/view_modes";
import { type TypesetEditor, is_composing } from "../library/typeset_editor";
import { type TextStyle, format_selection } from "./format_selection";

export interface TextRange {
  anchor: number;
  head: number;
}

export interface FormatRoot {
  mode: Mode;
  /** The Word preview's current range; null when it has none. */
  word_range(): TextRange | null;
  /** Cancels any mode switch still waiting and switches to mode "edit". */
  enter_edit(): void;
  /** Runs the step on the next frame if the same editor is still open. */
  after_frame(step: () => void): void;
}

export function apply_format(editor: TypesetEditor | null, style: TextStyle, root: FormatRoot): void {
  if (!editor || is_composing(editor)) return;
  const range = root.mode === "word" ? root.word_range() : editor.view.state.selection.main;
  if (!range) return;
  editor.preview(false);
  // Still read-only: a library step holds the editor frozen.
  if (editor.view.state.readOnly) {
    if (root.mode !== "edit") editor.preview(true);
    return;
  }
  root.enter_edit();
  const { state } = editor.view;
  const clamp = (position: number) => Math.min(Math.max(position, 0), state.doc.length);
  editor.view.dispatch(format_selection(state, style, EditorSelection.range(clamp(range.anchor), clamp(range.head))));
  root.after_frame(() => {
    editor.measure();
    editor.focus();
  });
}
