// Setting a typesetting value from the panel: over the editor's selection
// as bands, one undo step each, or without a selection as the page default.
import type { Prefs } from "../client/prefs";
import type { StyleKind } from "../client/records";
import { clear_selection_bands, default_fields, set_kind_over } from "./type_settings";
import { type TypesetEditor, is_composing } from "../library/typeset_editor";

export type ChangePrefs = (fields: Partial<Prefs>) => void;

export function set_type_value(editor: TypesetEditor | null, change: ChangePrefs, kind: StyleKind, value: number): void {
  if (!editor || editor.view.state.selection.main.empty) {
    change(default_fields(kind, value));
    return;
  }
  if (is_composing(editor) || editor.frozen) return;
  editor.view.dispatch(set_kind_over(editor.view.state, kind, value));
}

/** Removes every band of the selection, all kinds in one undo step. */
export function use_defaults(editor: TypesetEditor | null): void {
  if (!editor || editor.inComposition || editor.frozen) return;
  editor.view.dispatch(clear_selection_bands(editor.view.state));
}
