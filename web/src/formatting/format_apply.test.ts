// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { is_reading } from "../editor/editor_view";
import type { ManuscriptEditor } from "../editor/manuscript_editor";
import { type Mode, composition_views } from "../editor/view_modes";
import { real_editor } from "../testing/real_editor";
import { type TextRange, apply_format } from "./format_apply";

let editor: ManuscriptEditor;
afterEach(() => editor.destroy());

function root(mode: Mode, word_range: TextRange | null = null) {
  const log: string[] = [];
  const frames: (() => void)[] = [];
  return {
    log,
    frames,
    mode,
    word_range: () => word_range,
    enter_edit: () => log.push("edit"),
    after_frame: (step: () => void) => frames.push(step),
  };
}

function open(text: string, anchor: number, head: number, mode: Mode): ManuscriptEditor {
  editor = real_editor(text);
  editor.view.dispatch({ selection: { anchor, head } });
  editor.preview(mode !== "edit");
  return editor;
}

describe("apply_format", () => {
  it("formats the selection from the Markdown preview, back in mode edit, then measures and focuses", () => {
    const target = root("md");
    open("标题\n正文", 0, 2, "md");
    apply_format(editor, "h2", target);
    expect(editor.text()).toBe("## 标题\n正文");
    expect(is_reading(editor.view)).toBe(false);
    expect(target.log).toEqual(["edit"]);
    target.frames.forEach((step) => step());
    expect(editor.hasFocus()).toBe(true);
  });

  it.each([["md"], ["word"]] as [Mode][])("while frozen changes nothing and restores reading in mode %s", (mode) => {
    const target = root(mode, { anchor: 0, head: 2 });
    open("标题", 0, 2, mode);
    editor.freeze(true);
    apply_format(editor, "bold", target);
    expect(editor.text()).toBe("标题");
    expect(is_reading(editor.view)).toBe(true);
    expect(target.log).toEqual([]);
  });

  it("while frozen in mode edit stays out of reading", () => {
    open("标题", 0, 2, "edit");
    editor.freeze(true);
    apply_format(editor, "bold", root("edit"));
    expect([editor.text(), is_reading(editor.view)]).toEqual(["标题", false]);
  });

  it("does nothing during a composition", () => {
    open("标题", 0, 2, "edit");
    composition_views.add(editor.view);
    apply_format(editor, "bold", root("edit"));
    composition_views.delete(editor.view);
    expect(editor.text()).toBe("标题");
  });

  it("in mode word takes the preview's range, and nothing without one", () => {
    open("一二三", 0, 0, "word");
    apply_format(editor, "bold", root("word"));
    expect(editor.text()).toBe("一二三");
    expect(is_reading(editor.view)).toBe(true);
    apply_format(editor, "bold", root("word", { anchor: 1, head: 2 }));
    expect(editor.text()).toBe("一**二**三");
  });
});
