// @vitest-environment jsdom
import type { EditorView } from "@codemirror/view";
import { afterEach, describe, expect, it } from "vitest";
import { create_editor_view } from "./editor_view";

const views: EditorView[] = [];

afterEach(() => {
  for (const view of views.splice(0)) view.destroy();
});

/** An editor holding `text` with a composition open at its end, and the composition's end as the page sees it. */
function composing(text: string): { view: EditorView; ended: string[] } {
  const ended: string[] = [];
  const host = document.createElement("div");
  document.body.append(host);
  const callbacks = { update: () => undefined, composition: (on: boolean) => void (on || ended.push("ended")), blur: () => undefined };
  const view = create_editor_view(host, text, callbacks, text.length);
  views.push(view);
  view.contentDOM.dispatchEvent(new CompositionEvent("compositionstart"));
  return { view, ended };
}

/** A browser's composition input over the text from `from` to `to` of the editor's only line. */
function composition_input(view: EditorView, inputType: string, data: string | null, from: number, to: number): InputEvent {
  const event = new InputEvent("beforeinput", { inputType, data, isComposing: true, cancelable: true });
  const node = view.contentDOM.querySelector(".cm-line")!.firstChild!;
  const range = { startContainer: node, startOffset: from, endContainer: node, endOffset: to };
  Object.defineProperty(event, "getTargetRanges", { value: () => [range] });
  view.contentDOM.dispatchEvent(event);
  return event;
}

describe("a composition committed by the browser", () => {
  it.each([
    { name: "the same word after itself", text: "zhong guozhong guo", from: 9, data: "zhong guo", expected: "zhong guozhong guo" },
    { name: "a candidate for the letters", text: "中国zhong guo", from: 2, data: "中国", expected: "中国中国" },
    { name: "an empty commit", text: "前文abc", from: 2, data: "", expected: "前文" },
  ])("replaces exactly the composition's place: $name", ({ text, from, data, expected }) => {
    const { view } = composing(text);
    composition_input(view, "deleteCompositionText", "", from, text.length);
    // The component reads the deletion wrongly: one character too few, at the wrong place.
    view.dispatch({ changes: { from, to: from + 1 } });
    const insert = composition_input(view, "insertFromComposition", data, from, from);
    expect(insert.defaultPrevented).toBe(true);
    expect(view.state.doc.toString()).toBe(expected);
    expect(view.state.selection.main.head).toBe(expected.length);
  });

  it("keeps the page's composition open until the browser ends it", () => {
    const { view, ended } = composing("abc");
    composition_input(view, "deleteCompositionText", "", 0, 3);
    expect(ended).toEqual([]);
    expect(view.composing).toBe(false);
  });

  it.each([
    { name: "without a deletion before it", cancel: false },
    { name: "after a composition taken back", cancel: true },
  ])("leaves an insertion $name to the browser", ({ cancel }) => {
    const { view } = composing("abc");
    if (cancel) {
      composition_input(view, "deleteCompositionText", "", 0, 3);
      view.contentDOM.dispatchEvent(new CompositionEvent("compositionend"));
    }
    const insert = composition_input(view, "insertFromComposition", "中", 3, 3);
    expect(insert.defaultPrevented).toBe(false);
    expect(view.state.doc.toString()).toBe("abc");
  });
});
