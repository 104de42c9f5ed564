import { describe, expect, it } from "vitest";
import type { Edit } from "../client/records";
import { AnalysisModel, analyse_block, split_blocks } from "./analysis_model";
import heading_cases from "./heading_cases.json";

const analyse = (text: string) => AnalysisModel.of(text).result();

describe("counting", () => {
  it.each([
    ["", { words: 0, characters: 0, lines: 1 }],
    ["你好，world 2024!\n", { words: 4, characters: 15, lines: 2 }],
    ["a\nb", { words: 2, characters: 3, lines: 2 }],
    ["家👨‍👩‍👧", { words: 1, characters: 2, lines: 1 }],
    ["e\u0301 ok", { words: 2, characters: 4, lines: 1 }],
  ])("counts %j", (text, expected) => {
    expect(analyse(text)).toMatchObject(expected);
  });

  it("counts graphemes only in the blocks that need them", () => {
    const plain = "ab\n".repeat(255) + "ab\n";
    expect(analyse(plain + "👍🏽\n").characters).toBe(plain.length + 2);
  });
});

describe("headings", () => {
  // The table the native book outline passes too; "kind" is the outline tree's.
  it.each(heading_cases)("$case", ({ text, headings }) => {
    expect(analyse(text).headings).toEqual(headings.map(({ from, line, level, title }) => ({ from, line, level, title })));
  });
});

describe("split_blocks", () => {
  it("cuts at 256 line breaks or 16,384 units and keeps a long line whole", () => {
    expect(split_blocks("a\n".repeat(256)).length).toBe(1);
    expect(split_blocks("a\n".repeat(257)).map((b) => b.length)).toEqual([512, 2]);
    const long = "x".repeat(20_000);
    expect(split_blocks(`${long}\nend`)).toEqual([`${long}\n`, "end"]);
    expect(split_blocks("")).toEqual([""]);
  });

  it("records the fence state through a block", () => {
    expect(analyse_block("```js\ncode\n", "")).toMatchObject({ inFence: "", outFence: "```" });
    expect(analyse_block("code\n```\n", "```")).toMatchObject({ outFence: "" });
  });
});

describe("incremental analysis", () => {
  it("throws for an edit beyond the text", () => {
    expect(() => AnalysisModel.of("abc").apply([{ from: 2, to: 4, text: "" }])).toThrow("编辑位置超出当前版本");
  });

  it("hides and restores later headings when a fence opens and closes far above them", () => {
    const body = Array.from({ length: 2000 }, (_, i) => (i % 100 === 0 ? `## 第${i}节` : "正文。")).join("\n");
    const model = AnalysisModel.of(body);
    model.apply([{ from: 0, to: 0, text: "```\n" }]);
    expect(model.result().headings).toEqual([]);
    model.apply([{ from: 0, to: 4, text: "" }]);
    expect(model.result()).toEqual(analyse(body));
  });

  // A small fixed-seed generator keeps the random edit runs repeatable.
  function random(seed: number) {
    let state = seed >>> 0;
    return () => {
      state = (state * 1664525 + 1013904223) >>> 0;
      return state / 2 ** 32;
    };
  }

  const PIECES = ["\n", "```\n", "~~~~\n", "# 标题\n", "## Title ##\n", "第三章 风起\n", "正文", "text 42", "👨‍👩‍👧", "e\u0301", "　", "`", "\n\n"];
  // On a line of its own: segmenting a long line that also holds an emoji is slow.
  const LONG_LINE = `\n${"长".repeat(17_000)}\n`;

  function random_text(next: () => number, count: number): string {
    let text = "";
    for (let i = 0; i < count; i++) text += next() < 0.01 ? LONG_LINE : PIECES[Math.floor(next() * PIECES.length)];
    return text;
  }

  /** A random edit that never cuts a surrogate pair, as the editor never does. */
  function random_edits(next: () => number, text: string): Edit[] {
    const safe = (at: number) => (at > 0 && at < text.length && /[\uDC00-\uDFFF]/.test(text[at]) ? at - 1 : at);
    const points = Array.from({ length: 1 + Math.floor(next() * 3) * 2 }, () => safe(Math.floor(next() * (text.length + 1)))).sort((a, b) => a - b);
    const edits: Edit[] = [];
    for (let i = 0; i + 1 < points.length; i += 2) edits.push({ from: points[i], to: points[i + 1], text: next() < 0.4 ? "" : random_text(next, 1 + Math.floor(next() * 4)) });
    if (edits.length === 0) edits.push({ from: points[0], to: points[0], text: random_text(next, 2) });
    return edits;
  }

  function apply_to_text(text: string, edits: Edit[]): string {
    let result = text;
    for (let i = edits.length - 1; i >= 0; i--) result = result.slice(0, edits[i].from) + edits[i].text + result.slice(edits[i].to);
    return result;
  }

  it.each([1, 7, 42, 2024, 90210])("equals a fresh analysis after random edits (seed %i)", (seed) => {
    const next = random(seed);
    let text = random_text(next, 400) + "正文\n".repeat(600);
    expect(text.split("\n").some((line) => line.length > 16_384)).toBe(true);
    const model = AnalysisModel.of(text);
    for (let step = 0; step < 40; step++) {
      const edits = random_edits(next, text);
      model.apply(edits);
      text = apply_to_text(text, edits);
      expect(model.result()).toEqual(analyse(text));
    }
  });
});
