import { history, undo, undoDepth } from "@codemirror/commands";
import { EditorSelection, EditorState } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { band_extensions, styles_field } from "../editor/band_field";
import { type TextStyle, format_selection } from "./format_selection";

// Texts mark the selection with "{" at the anchor and "}" at the head.
function state_of(marked: string): EditorState {
  const anchor = marked.replace("}", "").indexOf("{");
  const head = marked.replace("{", "").indexOf("}");
  const doc = marked.replace("{", "").replace("}", "");
  return EditorState.create({ doc, selection: EditorSelection.single(anchor, head), extensions: [history()] });
}

function marked_text(state: EditorState): string {
  const { anchor, head } = state.selection.main;
  const doc = state.doc.toString();
  const marks = [
    { at: anchor, mark: "{" },
    { at: head, mark: "}" },
  ].sort((a, b) => b.at - a.at || (a.mark === "{" ? 1 : -1));
  return marks.reduce((text, { at, mark }) => text.slice(0, at) + mark + text.slice(at), doc);
}

function apply(state: EditorState, style: TextStyle): EditorState {
  return state.update(format_selection(state, style)).state;
}

const format = (marked: string, ...styles: TextStyle[]): string => marked_text(styles.reduce(apply, state_of(marked)));

describe("format_selection", () => {
  it.each([
    ["h2 over three lines leaves the empty middle line alone", "{一\n\n三}", ["h2"], "## {一\n\n## 三}"],
    ["body removes the prefixes again", "{一\n\n三}", ["h2", "body"], "{一\n\n三}"],
    ["h1 replaces a level-2 prefix", "{}## x", ["h1"], "# {}x"],
    ["h1 keeps an equal prefix", "# {}x", ["h1"], "# {}x"],
    ["a # followed by text is no prefix", "{}#x", ["h1"], "# {}#x"],
    ["#tag is no prefix either", "{}#tag", ["h3"], "### {}#tag"],
    ["seven # are no prefix", "{}####### x", ["h1"], "# {}####### x"],
    ["three leading blanks belong to the prefix", "   ### {}x", ["h1"], "# {}x"],
    ["four leading blanks are no prefix", "{}    # x", ["h1"], "# {}    # x"],
    ["a tab after the marks is part of the prefix", "##\t{}x", ["body"], "{}x"],
    ["a single empty line gets the prefix", "a\n{}\nb", ["h1"], "a\n# {}\nb"],
    ["a bare prefix is a heading too", "{}##", ["h4"], "#### {}"],
    ["a selection ending at a line start leaves that line alone", "{a\n}b", ["h2"], "## {a\n}b"],
    ["rule after a non-empty last line", "文字{}", ["rule"], "文字\n\n---\n\n{}"],
    ["rule on an empty line between empty lines", "a\n\n{}\n\nb", ["rule"], "a\n\n---{}\n\nb"],
    ["rule on an empty line before a non-empty line", "a\n{}\nb", ["rule"], "a\n\n---\n{}\nb"],
    ["rule in an empty document", "{}", ["rule"], "---\n\n{}"],
    ["bold on a word", "我{写}字", ["bold"], "我**{写}**字"],
    ["bold twice removes the marks", "我{写}字", ["bold", "bold"], "我{写}字"],
    ["italic on a selected bold word", "{**w**}", ["italic"], "{***w***}"],
    ["then bold leaves it italic", "{**w**}", ["italic", "bold"], "{*w*}"],
    ["bold on two lines skips the blank one", "{ab\n  \ncd}", ["bold"], "**{ab**\n  \n**cd}**"],
    ["bold keeps the white space around a part outside", "{ ab }", ["bold"], "{ **ab** }"],
    ["bold on an empty selection", "a{}b", ["bold"], "a**{}**b"],
    ["italic on an empty selection", "{}", ["italic"], "*{}*"],
    ["a reversed selection keeps its direction", "}写{", ["bold"], "**}写{**"],
    ["a line of stars only", "{***}", ["bold"], "**{***}**"],
    ["an emoji beside the marks", "😀{字}😀", ["italic", "italic"], "😀{字}😀"],
    ["an emoji selected inside marks", "**{😀}**", ["bold"], "{😀}"],
  ] as [string, string, TextStyle[], string][])("%s", (_name, before, styles, after) => {
    expect(format(before, ...styles)).toBe(after);
  });

  it("makes each style one undo step of its own, apart from typing", () => {
    let state = state_of("{}");
    state = state.update({ changes: { from: 0, insert: "标题" }, selection: { anchor: 0, head: 2 }, userEvent: "input.type" }).state;
    state = apply(state, "h1");
    state = apply(state, "bold");
    expect(state.doc.toString()).toBe("# **标题**");
    expect(undoDepth(state)).toBe(3);
    const steps: string[] = [];
    for (let i = 0; i < 3; i++) {
      undo({ state, dispatch: (tr) => (state = tr.state) });
      steps.push(state.doc.toString());
    }
    expect(steps).toEqual(["# 标题", "标题", ""]);
  });

  it("moves the bands through each small change, not over the whole replaced region", () => {
    const styles = { size: [{ from: 1, to: 2, value: 24 }], leading: [{ from: 4, to: 8, value: 2 }] };
    let state = EditorState.create({ doc: "我写字\n第二行\n三", selection: EditorSelection.single(0, 9), extensions: [history(), band_extensions(styles)] });
    state = apply(state, "bold");
    expect(state.doc.toString()).toBe("**我写字**\n**第二行**\n**三**");
    expect(state.field(styles_field)).toEqual({ size: [{ from: 3, to: 4, value: 24 }], leading: [{ from: 8, to: 16, value: 2 }] });
    undo({ state, dispatch: (tr) => (state = tr.state) });
    expect(state.field(styles_field)).toEqual(styles);
  });

  it("marks its transaction as formatting and scrolls it into view", () => {
    const state = state_of("{x}");
    const tr = state.update(format_selection(state, "h1"));
    expect(tr.isUserEvent("input.format")).toBe(true);
    expect(tr.scrollIntoView).toBe(true);
  });
});
