// What the typesetting panel and the formatting buttons use of the open
// document's editor object, and how the views that hold it under narrower
// types (typesetting, tidying) tell it apart.
import { ManuscriptEditor } from "../editor/manuscript_editor";
import { composing } from "../editor/view_modes";
import type { EditorSession } from "./editor_session";

export type TypesetEditor = Pick<ManuscriptEditor, "view" | "typeListeners" | "inComposition" | "frozen" | "preview" | "measure" | "focus">;

/** The open editor object when it is a real editor (sessions stand in for it in some tests). */
export function real_editor(session: EditorSession | null): ManuscriptEditor | null {
  return session instanceof ManuscriptEditor ? session : null;
}

export const typeset_editor: (session: EditorSession | null) => TypesetEditor | null = real_editor;

/** Whether `editor`, held under one of the narrower types above, is the open document's editor object itself. */
export function is_open_editor(editor: object, open: EditorSession | null): boolean {
  return open === editor;
}

/** An input method composes: the editor object's own flag or the view's. */
export function is_composing(editor: Pick<ManuscriptEditor, "inComposition" | "view">): boolean {
  return editor.inComposition || composing(editor.view);
}

const keys = new WeakMap<object, number>();
let last_key = 0;

/** A key that differs for every editor object, so what is made per document is made anew. */
export function editor_key(editor: object | null): number {
  if (!editor) return 0;
  if (!keys.has(editor)) keys.set(editor, ++last_key);
  return keys.get(editor) ?? 0;
}
