// Undo and redo take no step while an input method's composition is open
// where they act, in the editor and in every field of the page alike. What
// a composition shows (Pinyin letters, the candidate the engine would
// choose) is the engine's passing text, not a state of the writer's text,
// and the engine goes on composing after the key: the window leaves the
// composition open for these keys (its side says why). A field's own
// history holds the composition's passing states: a step through it in the
// middle of one would take the shown text away or bring an old one back,
// and the engine would then commit its word beside it, a word doubled or
// Pinyin letters left in the field.

export type HistoryStep = "undo" | "redo";

/**
 * The undo or redo `step` on a target, idle while `composing` says a
 * composition is open there. As a key binding answers: whether the key was
 * taken, which it is while one is open, so that nothing else acts on it.
 */
export function outside_composition<Target>(composing: (target: Target) => boolean, step: (target: Target) => boolean): (target: Target) => boolean {
  return (target) => composing(target) || step(target);
}

/** The fields in which a composition is open, as their composition events tell (the editor keeps its own account). */
const composing_fields = new WeakSet<EventTarget>();

/** Installed once at start: follows the compositions of every field of the page. */
export function install_field_compositions(window: Window): void {
  window.addEventListener("compositionstart", (event) => event.target && composing_fields.add(event.target), true);
  window.addEventListener("compositionend", (event) => event.target && composing_fields.delete(event.target), true);
}

const composing_in = (field: Element | null): boolean => field !== null && composing_fields.has(field);

/** The page's own undo or redo in the field that has the focus, unless a composition is open there. */
export function field_history(document: Document, step: HistoryStep): void {
  outside_composition(composing_in, () => document.execCommand(step))(document.activeElement);
}
