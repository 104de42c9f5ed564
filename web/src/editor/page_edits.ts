import type { EditorView } from "@codemirror/view";

/**
 * Has the component take in what the page shows now: text an input method
 * wrote and the caret after it. Its own key handling does the same first;
 * the hook is internal to it, hence looked up.
 */
export function read_page_edits(view: EditorView): void {
  (view as unknown as { observer?: { forceFlush?: () => void } }).observer?.forceFlush?.();
}
