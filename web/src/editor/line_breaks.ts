// A line break the browser would make by itself (its own insertLineBreak or
// insertParagraph) runs the editor's Enter bindings instead. The component
// takes WebKitGTK for Safari and so lets the first key after an input
// method's compositionend pass untouched; a Return right after a committed
// word then reaches the page as the browser's own break, which the editor
// reads back from the page misplaced and repeated. Run as the key, the break
// lands once at the caret and continues lists and quotes as Enter does.
// A busy input method may pass a Return on before it commits the word typed
// ahead of it: a break that comes while a composition is open waits for its
// end, so that it follows the committed text as it was typed.
import { EditorView, runScopeHandlers } from "@codemirror/view";
import { ends_component_composition_only } from "./composition_commit";
import { read_page_edits } from "./page_edits";

const BROWSER_BREAKS = new Set(["insertLineBreak", "insertParagraph"]);

/** Whether `event` is a break the browser would write itself, outside a composition. */
function is_browser_break(event: { inputType: string; isComposing: boolean }): boolean {
  return BROWSER_BREAKS.has(event.inputType) && !event.isComposing;
}

/** Views with breaks waiting for their composition to end, and how many. */
const waiting = new WeakMap<EditorView, number>();

function press_enter(view: EditorView): void {
  read_page_edits(view);
  const enter = new KeyboardEvent("keydown", { key: "Enter", code: "Enter", keyCode: 13, cancelable: true });
  runScopeHandlers(view, enter, "editor");
}

export const line_breaks_as_enter = [
  EditorView.domEventHandlers({
    beforeinput(event, view) {
      if (!is_browser_break(event)) return false;
      if (view.composing) waiting.set(view, (waiting.get(view) ?? 0) + 1);
      else press_enter(view);
      return true;
    },
  }),
  EditorView.domEventObservers({
    compositionend(event, view) {
      if (ends_component_composition_only(event)) return;
      const breaks = waiting.get(view) ?? 0;
      if (breaks === 0) return;
      waiting.delete(view);
      // After the component has taken the composition's end and its text.
      queueMicrotask(() => {
        for (let count = 0; count < breaks; count++) press_enter(view);
      });
    },
  }),
];
