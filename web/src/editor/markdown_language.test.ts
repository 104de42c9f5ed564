import { ensureSyntaxTree } from "@codemirror/language";
import { EditorState } from "@codemirror/state";
import { type Tree, TreeFragment } from "@lezer/common";
import { type MarkdownConfig, parser as commonmark } from "@lezer/markdown";
import { describe, expect, it } from "vitest";
import { INLINE_WORK_LIMIT, inline_budget, inline_work, manuscript_markdown, pieces_of } from "./markdown_language";

const KB = 1024;
const HOSTILE: [string, string][] = [
  ['"[a](" repeated', "[a](".repeat((640 * KB) / 4)],
  ['"**a" repeated', "**a".repeat((480 * KB) / 3)],
  ['"![a](" repeated', "![a](".repeat((160 * KB) / 5)],
  ['"[a](b (" and text', `[a](b (${"字".repeat(90)}`.repeat(2000)],
  ["a run of blanks", `a${" ".repeat(200 * KB)}b`],
  ['"`a``" repeated', "`a``".repeat(40 * KB)],
  ['"<a" repeated', "<a".repeat(40 * KB)],
];
const prose = (lines: number) => `${"她推开窗，风从河面上吹来。\n".repeat(9)}他说：“**明天**再走吧，[地图](map.md)在桌上。”\n`.repeat(lines / 10);

function node_names(tree: Tree): string[] {
  const names: string[] = [];
  tree.iterate({ enter: (node) => void names.push(node.name) });
  return names;
}

describe("the inline work bound", () => {
  it.each(HOSTILE)("leaves a hostile paragraph of %s plain", (_, text) => {
    expect(inline_work(text)).toBeGreaterThan(INLINE_WORK_LIMIT);
  });

  it("parses ordinary prose inline, also as one long paragraph", () => {
    expect(inline_work(prose(2000))).toBeLessThan(INLINE_WORK_LIMIT);
    expect(inline_work("A *short* paragraph with a [link](https://example.org \"title\") and `code`.")).toBeLessThan(1000);
  });

  it("runs no inline parser past the bound, so the work is the one linear pass", () => {
    let calls = 0;
    const counting: MarkdownConfig = { parseInline: [{ name: "Counting", after: "InlineBudget", parse: () => (calls++, -1) }] };
    const parser = commonmark.configure([inline_budget, counting]);
    for (const [, text] of HOSTILE) parser.parse(text);
    expect(calls).toBe(0);
    parser.parse(prose(100));
    expect(calls).toBeGreaterThan(prose(100).length / 2);
  });

  it("keeps the paragraph itself and the structure around it", () => {
    const parser = manuscript_markdown().language.parser;
    const names = node_names(parser.parse(`# 第一章\n\n${HOSTILE[0][1]}\n\n**粗体**`));
    expect(names).toEqual(["Document", "ATXHeading1", "HeaderMark", "Paragraph", "Paragraph", "StrongEmphasis", "EmphasisMark", "EmphasisMark"]);
  });
});

describe("an editor holding a hostile paragraph", () => {
  it("parses to the end and goes on taking typing", () => {
    const hostile = HOSTILE[0][1];
    let state = EditorState.create({ doc: `${hostile}\n\n## 尾声\n`, extensions: [manuscript_markdown()] });
    expect(ensureSyntaxTree(state, state.doc.length, 60_000)?.length).toBe(state.doc.length);
    const middle = hostile.length >> 1;
    [..."新的一段"].forEach((key, typed) => {
      state = state.update({ changes: { from: middle + typed, insert: key } }).state;
      const tree = ensureSyntaxTree(state, state.doc.length, 60_000);
      expect(tree?.resolve(state.doc.length - 2, -1).name).toBe("ATXHeading2");
    });
    expect(state.doc.sliceString(middle, middle + 4)).toBe("新的一段");
  });
});

describe("parsing again after an edit", () => {
  it("cuts an unchanged stretch into pieces that about double in length, each ending after a block, and keeps its open ends", () => {
    const text = "## 第一章 山路\n\n".concat(prose(40), "\n").repeat(300);
    const tree = manuscript_markdown().language.parser.parse(text);
    const block_ends = new Set<number>();
    const cursor = tree.cursor();
    cursor.firstChild();
    do block_ends.add(cursor.to);
    while (cursor.nextSibling());
    const stretch = new TreeFragment(0, text.length - 1000, tree, 0, true, true);
    const pieces = pieces_of(stretch);
    expect(pieces[0].from).toBe(0);
    expect(pieces.at(-1)?.to).toBe(stretch.to);
    pieces.slice(1).forEach((piece, i) => {
      expect(piece.from).toBe(pieces[i].to);
      expect(block_ends.has(piece.from - 1), `a cut at ${piece.from}`).toBe(true);
      expect(text[piece.from - 1]).toBe("\n");
    });
    for (const piece of pieces.slice(1, -1)) {
      expect(piece.to - piece.from).toBeGreaterThan(piece.from / 2);
      expect(piece.to - piece.from).toBeLessThan(piece.from * 2);
    }
    expect(pieces.map((piece) => [piece.openStart, piece.openEnd])).toEqual(pieces.map((_, i) => [i === 0, i === pieces.length - 1]));
    expect(pieces_of(new TreeFragment(500, 3000, tree, 0, false, false)).map((piece) => [piece.from, piece.to])).toEqual([[500, 3000]]);
  });

  // Each edit changes what the blocks after it are: a fence opens, a list or
  // a quotation starts, a heading or a paragraph break comes in, one closes.
  const EDITS = ["```\n", "\n\n", "## 新的一章\n", "- 列表\n", "> 引文\n", "*", "    缩进\n", "```\n", "字"];

  const long_manuscript = () => {
    const state = EditorState.create({ doc: "## 第一章 山路\n\n".concat(prose(40), "\n").repeat(60), extensions: [manuscript_markdown()] });
    ensureSyntaxTree(state, state.doc.length, 60_000);
    return state;
  };
  const expect_fresh_tree = (state: EditorState, after: string) => {
    const tree = ensureSyntaxTree(state, state.doc.length, 60_000);
    expect(tree?.toString(), after).toBe(commonmark.configure(inline_budget).parse(state.doc.toString()).toString());
  };

  it("gives the tree a parse from scratch gives, edit after edit across a long manuscript", () => {
    let state = long_manuscript();
    EDITS.forEach((insert, step) => {
      const from = state.doc.lineAt(Math.floor(((step * 7 + 3) / 67) * state.doc.length)).from;
      state = state.update({ changes: { from, insert } }).state;
      expect_fresh_tree(state, `after "${insert}" at ${from}`);
    });
  });

  it("gives the tree a parse from scratch gives, key after key typed at the end", () => {
    let state = long_manuscript();
    for (const key of ["她", "说", "*", "走", "*", "\n", "\n", "#", "#", " ", "尾", "\n", "\n", "`", "a"]) {
      state = state.update({ changes: { from: state.doc.length, insert: key } }).state;
      expect_fresh_tree(state, `after typing "${key}" at the end`);
    }
  });
});
