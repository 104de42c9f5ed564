// What a browser sends while an input method composes in the editor's text area.
import type { EditorView } from "@codemirror/view";
import { read_page_edits } from "../editor/page_edits";

/** The browser shows `shown` as the whole text of the editor's first line, its caret at the end, as it writes a composition; the editor reads it. */
export function show_in_first_line(view: EditorView, shown: string): void {
  const line = view.contentDOM.querySelector(".cm-line")!.firstChild as Text;
  line.data = shown;
  getSelection()!.collapse(line, shown.length);
  read_page_edits(view);
}

/** A browser's composition input over the text from `from` to `to` of the editor's first line. */
export function composition_input(view: EditorView, inputType: string, data: string | null, from: number, to: number): InputEvent {
  const event = new InputEvent("beforeinput", { inputType, data, isComposing: true, cancelable: true });
  const node = view.contentDOM.querySelector(".cm-line")!.firstChild!;
  const range = { startContainer: node, startOffset: from, endContainer: node, endOffset: to };
  Object.defineProperty(event, "getTargetRanges", { value: () => [range] });
  view.contentDOM.dispatchEvent(event);
  return event;
}

/** The browser commits `data` in place of the composition from `from` to `to`: the deletion, the insertion, the end. */
export function commit_composition(view: EditorView, from: number, to: number, data: string): void {
  composition_input(view, "deleteCompositionText", "", from, to);
  composition_input(view, "insertFromComposition", data, from, from);
  view.contentDOM.dispatchEvent(new CompositionEvent("compositionend", { data }));
}
