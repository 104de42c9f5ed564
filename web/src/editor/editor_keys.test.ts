// @vitest-environment jsdom
import type { EditorView } from "@codemirror/view";
import { afterEach, describe, expect, it } from "vitest";
import { show_in_first_line } from "../testing/browser_composition";
import { create_editor_view } from "./editor_view";

const views: EditorView[] = [];

afterEach(() => {
  for (const view of views.splice(0)) view.destroy();
  document.body.replaceChildren();
});

function make(text: string, anchor: number, head = anchor): EditorView {
  const host = document.createElement("div");
  document.body.append(host);
  const view = create_editor_view(host, text, { update: () => undefined, composition: () => undefined, blur: () => undefined });
  view.dispatch({ selection: { anchor, head } });
  views.push(view);
  return view;
}

interface Press {
  key: string;
  /** The legacy key code, which the component reads when Shift changed the key's character. */
  code?: number;
  ctrl?: boolean;
  alt?: boolean;
  shift?: boolean;
}

/** Presses `press` in the editor's text area; whether the editor took the key (its default prevented). */
function press(view: EditorView, { key, code = 0, ctrl = false, alt = false, shift = false }: Press): boolean {
  const event = new KeyboardEvent("keydown", { key, keyCode: code, ctrlKey: ctrl, altKey: alt, shiftKey: shift, bubbles: true, cancelable: true });
  view.contentDOM.dispatchEvent(event);
  return event.defaultPrevented;
}

const shown = ({ ctrl, alt, shift, key }: Press) => [ctrl && "Ctrl", alt && "Alt", shift && "Shift", key].filter(Boolean).join("+");

describe("keys pressed by habit over a selection", () => {
  // Two characters selected inside a paragraph of several lines, right before a bracket.
  const text = "上一段。\n\n春眠(不觉)晓，\n处处闻啼鸟。\n\n下一段。";
  const [anchor, head] = [9, 11];

  const pressed: Press[] = [
    { key: "i", ctrl: true },
    { key: "b", ctrl: true },
    { key: "K", code: 75, ctrl: true, shift: true },
    { key: "ArrowUp", alt: true },
    { key: "ArrowDown", alt: true },
    { key: "ArrowUp", alt: true, shift: true },
    { key: "ArrowDown", alt: true, shift: true },
    { key: "]", ctrl: true },
    { key: "[", ctrl: true },
    { key: "\\", ctrl: true, alt: true },
    { key: "A", code: 65, alt: true, shift: true },
    { key: "Enter", ctrl: true },
    { key: "l", alt: true },
    { key: "ArrowLeft", alt: true },
    { key: "ArrowRight", alt: true },
    { key: "ArrowUp", ctrl: true, alt: true },
    { key: "ArrowDown", ctrl: true, alt: true },
    { key: "|", code: 220, ctrl: true, shift: true },
    { key: "m", ctrl: true },
    { key: "Escape" },
  ];

  const unchanged = (view: EditorView) => {
    expect(view.state.doc.toString()).toBe(text);
    expect(view.state.selection.ranges.map((range) => [range.anchor, range.head])).toEqual([[anchor, head]]);
  };

  it.each(pressed.map((key) => [shown(key), key] as const))("%s leaves the text and the selection alone, and the key to the page", (_name, key) => {
    const view = make(text, anchor, head);
    expect(press(view, key), shown(key)).toBe(false);
    unchanged(view);
  });

  // The desktop's text fields select all or nothing with these, and Tab
  // moves the focus out of the text: the browser must not act on them either.
  const taken_from_the_browser: Press[] = [
    { key: "/", ctrl: true },
    { key: "\\", ctrl: true },
    { key: "A", code: 65, ctrl: true, shift: true },
    { key: "Tab", code: 9 },
    // WebKitGTK names the key of Shift+Tab "Unidentified".
    { key: "Unidentified", code: 9, shift: true },
  ];

  it.each(taken_from_the_browser.map((key) => [shown(key), key] as const))("%s leaves the text and the selection alone, and the browser does nothing", (_name, key) => {
    const view = make(text, anchor, head);
    expect(press(view, key), shown(key)).toBe(true);
    unchanged(view);
  });
});

describe("Tab during an input method's composition", () => {
  it.each([false, true])("with Shift %s, the browser does nothing and the composition goes on", (shift) => {
    const view = make("前文", 2);
    view.contentDOM.focus();
    view.contentDOM.dispatchEvent(new CompositionEvent("compositionstart"));
    show_in_first_line(view, "前文zhong");
    expect(press(view, { key: shift ? "Unidentified" : "Tab", code: 9, shift })).toBe(true);
    expect([view.composing, view.state.doc.toString()]).toEqual([true, "前文zhong"]);
  });
});

describe("the keys the editor keeps", () => {
  it.each<{ name: string; text: string; at: [number, number]; keys: Press[]; after: string; caret: number }>([
    { name: "Shift+arrow then Backspace", text: "春眠不觉晓", at: [1, 1], keys: [{ key: "ArrowRight", shift: true }, { key: "Backspace" }], after: "春不觉晓", caret: 1 },
    { name: "Delete", text: "春眠不觉晓", at: [1, 1], keys: [{ key: "Delete" }], after: "春不觉晓", caret: 1 },
    { name: "Ctrl+Backspace", text: "one two", at: [7, 7], keys: [{ key: "Backspace", ctrl: true }], after: "one ", caret: 4 },
    { name: "Ctrl+A then Delete", text: "甲\n乙", at: [0, 0], keys: [{ key: "a", ctrl: true }, { key: "Delete" }], after: "", caret: 0 },
    { name: "Enter in a list item", text: "- 一项", at: [4, 4], keys: [{ key: "Enter" }], after: "- 一项\n- ", caret: 7 },
    { name: "Backspace after a quote mark", text: "> 引文\n> ", at: [7, 7], keys: [{ key: "Backspace" }], after: "> 引文\n", caret: 5 },
    { name: "Ctrl+Z and Ctrl+Y", text: "春眠", at: [2, 2], keys: [{ key: "Backspace" }, { key: "Backspace" }, { key: "z", ctrl: true }, { key: "y", ctrl: true }], after: "", caret: 0 },
    { name: "Ctrl+Z", text: "春眠", at: [2, 2], keys: [{ key: "Backspace" }, { key: "z", ctrl: true }], after: "春眠", caret: 2 },
  ])("$name", ({ text, at, keys, after, caret }) => {
    const view = make(text, ...at);
    for (const key of keys) expect(press(view, key), shown(key)).toBe(true);
    expect(view.state.doc.toString()).toBe(after);
    expect(view.state.selection.main.head).toBe(caret);
  });
});
