// Switches and signals shared by the editor view's parts: the title line,
// reading mode and freezing, compositions, the search mark.
import { Compartment, EditorState, Facet, StateEffect, StateField } from "@codemirror/state";
import { EditorView } from "@codemirror/view";

/** How the open document shows: edited, read as Markdown, or as Word pages. */
export type Mode = "edit" | "md" | "word";

/** On when the document's first line is its title; fixed for the life of the view. */
export const title_line = Facet.define<boolean, boolean>({ combine: (values) => values.some(Boolean) });

/** On in reading mode: every mark hidden, no caret line. */
export const reading_mode = Facet.define<boolean, boolean>({ combine: (values) => values.some(Boolean) });

export const freeze_slot = new Compartment();
export const reading_slot = new Compartment();
export const label_slot = new Compartment();

const locked = [EditorState.readOnly.of(true), EditorView.editable.of(false)];

export function freeze_settings(on: boolean) {
  return on ? locked : [];
}

export function reading_settings(on: boolean) {
  return on ? [reading_mode.of(true), ...locked] : [];
}

export function label_settings(label: string) {
  return EditorView.contentAttributes.of({ "aria-label": label });
}

/** Forces the decorations to be computed again (after a composition has ended). */
export const refresh_decorations = StateEffect.define<null>();

export const set_search_mark = StateEffect.define<string>();

export const search_mark = StateField.define<string>({
  create: () => "",
  update(mark, transaction) {
    for (const effect of transaction.effects) if (effect.is(set_search_mark)) mark = effect.value;
    return mark;
  },
});

/** Views in which a composition runs or has just ended (until a zero-delay timer after its end). */
export const composition_views = new Set<EditorView>();

export function composing(view: EditorView): boolean {
  return view.composing || composition_views.has(view);
}
