// @vitest-environment jsdom
import type { EditorView } from "@codemirror/view";
import { afterEach, describe, expect, it } from "vitest";
import { composition_input } from "../testing/browser_composition";
import { create_editor_view } from "./editor_view";
import { read_page_edits } from "./page_edits";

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

  it("puts the caret after the committed text, where the browser left it before", async () => {
    const { view } = composing("前文zhongguo");
    view.contentDOM.focus();
    composition_input(view, "deleteCompositionText", "", 2, 10);
    composition_input(view, "insertFromComposition", "中国", 2, 2);
    // The browser inserted nothing itself, so its caret stands before the text.
    getSelection()!.collapse(view.contentDOM.querySelector(".cm-line")!.firstChild!, 2);
    document.dispatchEvent(new Event("selectionchange"));
    view.contentDOM.dispatchEvent(new CompositionEvent("compositionend"));
    await new Promise((settled) => setTimeout(settled, 20));
    read_page_edits(view);
    expect(view.state.doc.toString()).toBe("前文中国");
    expect(view.state.selection.main.head).toBe(4);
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
