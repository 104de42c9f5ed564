// @vitest-environment jsdom
import { redo, undo } from "@codemirror/commands";
import type { EditorView } from "@codemirror/view";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { composition_input, show_in_first_line } from "../testing/browser_composition";
import { outside_editor_composition } from "./composition_history";
import { create_editor_view } from "./editor_view";

const views: EditorView[] = [];

function make(text: string): EditorView {
  const host = document.createElement("div");
  document.body.append(host);
  const view = create_editor_view(host, text, { update: () => undefined, composition: () => undefined, blur: () => undefined }, text.length);
  views.push(view);
  view.contentDOM.focus();
  return view;
}

const text = (view: EditorView) => view.state.doc.toString();

/** An input method's composition after `before`, showing each of `passing` in turn, a keystroke apart. */
function compose(view: EditorView, before: string, passing: string[]): void {
  view.contentDOM.dispatchEvent(new CompositionEvent("compositionstart"));
  for (const step of passing) {
    show_in_first_line(view, before + step);
    vi.advanceTimersByTime(100);
  }
}

/**
 * The writer looks at the candidates a while, then the browser commits
 * `committed` in place of `shown` after `before`, as WebKitGTK does:
 * deletion, insertion, end.
 */
function commit(view: EditorView, before: string, shown: string, committed: string): void {
  vi.advanceTimersByTime(1500);
  composition_input(view, "deleteCompositionText", "", before.length, before.length + shown.length);
  show_in_first_line(view, before);
  composition_input(view, "insertFromComposition", committed, before.length, before.length);
  end(view, committed);
}

function end(view: EditorView, data: string): void {
  view.contentDOM.dispatchEvent(new CompositionEvent("compositionend", { data }));
}

/** Types `typed` at the end, as keys do. */
function type(view: EditorView, typed: string): void {
  const at = view.state.doc.length;
  view.dispatch({ changes: { from: at, insert: typed }, selection: { anchor: at + typed.length }, userEvent: "input.type" });
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  for (const view of views.splice(0)) view.destroy();
  vi.useRealTimers();
  document.body.replaceChildren();
});

describe("undo after a word committed through an input method", () => {
  it.each([
    { name: "a candidate in place of the letters", passing: ["n", "ni", "ni h", "ni hao"], committed: "你好" },
    { name: "the letters in place of the candidate", passing: ["明", "明天"], committed: "mingtian" },
    { name: "the letters as shown", passing: ["zh", "zhong", "zhong guo"], committed: "" },
  ])("takes back $name whole and brings it back", ({ passing, committed }) => {
    const view = make("前文");
    compose(view, "前文", passing);
    const shown = passing.at(-1)!;
    if (committed) commit(view, "前文", shown, committed);
    else end(view, shown);
    vi.advanceTimersByTime(0);
    const written = `前文${committed || shown}`;
    expect(text(view)).toBe(written);
    undo(view);
    expect(text(view)).toBe("前文");
    redo(view);
    expect(text(view)).toBe(written);
  });

  it("takes back a word and the punctuation that committed it in one step", () => {
    const view = make("前文");
    compose(view, "前文", ["zhong guo"]);
    commit(view, "前文", "zhong guo", "中国");
    // The comma comes as a composition of its own, before the first has settled.
    compose(view, "前文中国", ["，"]);
    end(view, "，");
    vi.advanceTimersByTime(0);
    undo(view);
    expect(text(view)).toBe("前文");
  });

  it.each([
    { name: "right before its first key", pause: 200, after: "前文" },
    { name: "after a pause", pause: 800, after: "前文ab" },
  ])("groups the word with letters typed $name as letters are grouped", ({ pause, after }) => {
    const view = make("前文");
    type(view, "a");
    vi.advanceTimersByTime(100);
    type(view, "b");
    vi.advanceTimersByTime(pause);
    compose(view, "前文ab", ["ni", "ni hao", "ni hao ma", "ni hao ma ni"]);
    commit(view, "前文ab", "ni hao ma ni", "你好吗你");
    vi.advanceTimersByTime(0);
    undo(view);
    expect(text(view)).toBe(after);
  });

  it("groups letters typed right after the commit with the word, however long it was composed", () => {
    const view = make("前文");
    vi.advanceTimersByTime(1000);
    compose(view, "前文", ["z", "zh", "zho", "zhon", "zhong", "zhong g", "zhong gu", "zhong guo"]);
    commit(view, "前文", "zhong guo", "中国");
    vi.advanceTimersByTime(100);
    type(view, "!");
    undo(view);
    expect(text(view)).toBe("前文");
  });

  it("does nothing while a composition is open: it has no step to take back", () => {
    const view = make("前文");
    type(view, "a");
    vi.advanceTimersByTime(1000);
    compose(view, "前文a", ["wo", "wo men"]);
    outside_editor_composition(undo)(view);
    expect(text(view)).toBe("前文awo men");
    commit(view, "前文a", "wo men", "我们");
    // Ended, not yet recorded: recorded first, then taken back.
    outside_editor_composition(undo)(view);
    expect(text(view)).toBe("前文a");
  });
});
