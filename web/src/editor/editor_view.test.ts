// @vitest-environment jsdom
import { undo } from "@codemirror/commands";
import { forceParsing } from "@codemirror/language";
import type { EditorView } from "@codemirror/view";
import { afterEach, describe, expect, it } from "vitest";
import type { Styles } from "../client/records";
import { commit_composition, show_in_first_line } from "../testing/browser_composition";
import { current_styles, set_styles } from "./band_field";
import { create_editor_view, set_reading } from "./editor_view";
import { heading_level_at } from "./margins";
import { set_search_mark } from "./view_modes";

const views: EditorView[] = [];

function make(text: string, caret = 0, styles: Styles = {}, titleLine = false): EditorView {
  const host = document.createElement("div");
  document.body.append(host);
  const view = create_editor_view(host, text, { update: () => undefined, composition: () => undefined, blur: () => undefined }, caret, styles, titleLine);
  forceParsing(view, text.length, 5_000);
  views.push(view);
  return view;
}

const lines = (view: EditorView) => [...view.contentDOM.querySelectorAll(".cm-line")] as HTMLElement[];
const count = (view: EditorView, selector: string) => view.contentDOM.querySelectorAll(selector).length;
const levels = (view: EditorView) => lines(view).map((_, i) => heading_level_at(view.state, view.state.doc.line(i + 1).from));
const labels = (view: EditorView) => [...view.dom.querySelectorAll(".heading-labels .cm-gutterElement")].slice(1).map((e) => e.textContent);
const move_caret = (view: EditorView, at: number) => view.dispatch({ selection: { anchor: at } });

afterEach(() => {
  for (const view of views.splice(0)) view.destroy();
  document.body.replaceChildren();
});

describe("title line", () => {
  it("shows a first-line level-one heading as the title, its mark hidden away from the caret", () => {
    const view = make("# 书名\n\n正文", 6, {}, true);
    const [title] = lines(view);
    expect(title.className).toContain("manuscript-title");
    expect(title.className).not.toContain("md-heading-one");
    expect(title.querySelector(".md-marker")?.textContent).toBe("#");
    expect(levels(view)).toEqual([0, 0, 0]);
  });

  it.each([
    ["", true],
    ["\n正文", true],
    ["书名", false],
  ])("marks %j as an empty title: %s", (text, empty) => {
    expect(lines(make(text, 0, {}, true))[0].classList.contains("title-empty")).toBe(empty);
  });
});

describe("markdown decorations", () => {
  it("labels headings but not a heading line inside fenced code", () => {
    const view = make("# 一\n```\n# 代码\n```\n## 二", 0);
    expect(levels(view)).toEqual([1, 0, 0, 0, 2]);
    expect(labels(view)).toEqual(["H1", "H2"]);
    expect(lines(view)[4].className).toContain("md-heading-two");
  });

  it("shows the marks of strong emphasis on the caret line only", () => {
    const view = make("他说**不**。\n下一行", 0);
    expect(count(view, ".md-strong")).toBe(1);
    expect(count(view, ".md-marker")).toBe(0);
    move_caret(view, view.state.doc.length);
    expect(count(view, ".md-marker")).toBe(2);
  });

  it("draws a rule except while the caret is on it", () => {
    const view = make("上文\n\n---\n下文", 0);
    expect(lines(view)[2].className).toContain("md-rule");
    move_caret(view, 5);
    expect(lines(view)[2].className).not.toContain("md-rule");
  });

  it("highlights every occurrence of the search mark without overlaps", () => {
    const view = make("abab ab", 0);
    view.dispatch({ effects: set_search_mark.of("ab") });
    expect(count(view, ".md-hit")).toBe(3);
    view.dispatch({ effects: set_search_mark.of("") });
    expect(count(view, ".md-hit")).toBe(0);
  });

  it("hides every mark in reading mode, also on the selection's line", () => {
    const view = make("**粗** *斜*\n> 引文", 2);
    set_reading(view, true);
    expect(count(view, ".md-marker")).toBe(5);
    expect(count(view, ".md-quote")).toBe(1);
  });
});

describe("bands in the view", () => {
  const styles: Styles = { size: [{ from: 0, to: 2, value: 28 }], align: [{ from: 3, to: 6, value: 1 }], width: [{ from: 3, to: 6, value: 900 }] };

  it("draws size marks, line styles and the widened column", () => {
    const view = make("大字\n居中行\n普通", 0, styles);
    const sized = view.contentDOM.querySelector<HTMLElement>('[style*="font-size"]');
    expect([sized?.textContent, sized?.style.fontSize]).toEqual(["大字", "28px"]);
    expect(lines(view).map((line) => line.style.textAlign)).toEqual(["", "center", ""]);
    expect(view.dom.style.getPropertyValue("--wide-paragraph")).toBe("900px");
  });

  it("undoes the bands together with the text", () => {
    const view = make("大字\n居中行", 0, styles);
    view.dispatch({ changes: { from: 0, insert: "很" } });
    view.dispatch({ effects: set_styles.of({}) });
    undo(view);
    expect(current_styles(view.state)).toEqual({ ...styles, size: [{ from: 1, to: 3, value: 28 }], align: [{ from: 4, to: 7, value: 1 }], width: [{ from: 4, to: 7, value: 900 }] });
    undo(view);
    expect(view.state.doc.toString()).toBe("大字\n居中行");
    expect(current_styles(view.state)).toEqual(styles);
  });
});

describe("a line break the browser would make itself", () => {
  const browser_break = (view: EditorView, inputType: string) => {
    const event = new InputEvent("beforeinput", { inputType, cancelable: true, bubbles: true });
    view.contentDOM.dispatchEvent(event);
    return event.defaultPrevented;
  };

  it.each([
    ["insertLineBreak", "第一行", 3, "第一行\n"],
    ["insertParagraph", "甲乙", 1, "甲\n乙"],
    ["insertLineBreak", "- 一项", 4, "- 一项\n- "],
  ])("%s in %j at %i runs as Enter, once, at the caret", (inputType, text, caret, after) => {
    const view = make(text, caret);
    expect(browser_break(view, inputType)).toBe(true);
    expect(view.state.doc.toString()).toBe(after);
  });

  it("waits for an open composition to end, then follows the committed text", async () => {
    const view = make("前文", 2);
    view.contentDOM.focus();
    // An input method composes "ni" after the text, its caret at the end.
    view.contentDOM.dispatchEvent(new CompositionEvent("compositionstart"));
    show_in_first_line(view, "前文ni");
    expect(view.composing).toBe(true);

    // A busy input method passes the Return on before it commits the word.
    expect(browser_break(view, "insertParagraph")).toBe(true);
    expect(view.state.doc.toString()).toBe("前文ni");
    commit_composition(view, 2, 4, "你");
    await Promise.resolve();
    expect(view.state.doc.toString()).toBe("前文你\n");
    expect(view.state.selection.main.head).toBe(4);
  });
});
