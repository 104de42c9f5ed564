import { describe, expect, it } from "vitest";
import { apply_edits } from "../testing/tidy_edits";
import { tidy_text } from "./tidy_text";
import type { TidyMode, TidyResult } from "./tidy_types";

// Pieces that tend to build and break the Markdown constructs tidying must respect.
const PIECES = [
  '"', "“", "”", "「", "」", "『", "』", "‘", "’", "'", "`", "``", "```", "~~~", "#", "## ", "# 第一章", "第十章", "第",
  "二", "１", "两", "章", " ", "   ", "    ", "\u3000", "\t", "\r", "\n", "\n", "\n\n", "<b>", "</b>", "<!--", "-->", "<?",
  "?>", '<a href="x">', "<div>", "[a](b ", '"t")', "](", "<http://x>", "\\", "字", "中文", "don", "t", "a", ">", "- ", "𠀀",
];

/** A small seeded generator, so a failure names a text that can be made again. */
function random_source(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t ^= t + Math.imul(t ^ (t >>> 7), 61 | t);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function random_text(random: () => number): string {
  const length = Math.floor(random() * 40);
  let text = "";
  for (let i = 0; i < length; i++) text += PIECES[Math.floor(random() * PIECES.length)];
  return text;
}

function check_edits(source: string, result: TidyResult): void {
  let end = 0;
  for (const edit of result.edits) {
    expect(edit.from).toBeGreaterThanOrEqual(end);
    expect(edit.to).toBeGreaterThanOrEqual(edit.from);
    expect(source.slice(edit.from, edit.to)).not.toBe(edit.insert);
    end = edit.to;
  }
  expect(end).toBeLessThanOrEqual(source.length);
  expect(result.sample === null).toBe(result.edits.length === 0);
}

const MODES: TidyMode[] = ["corner", "curly", "blank", "renumber"];
const TEXTS_PER_MODE = 3000;

describe("random texts", () => {
  it.each(MODES)("%s: edits ascend, change the text, and a second run finds nothing", (mode) => {
    const random = random_source(MODES.indexOf(mode) + 17);
    for (let i = 0; i < TEXTS_PER_MODE; i++) {
      const source = random_text(random);
      const first = tidy_text(source, mode, 7);
      check_edits(source, first);
      const tidied = apply_edits(source, first.edits);
      const second = tidy_text(tidied, mode, 7);
      if (second.edits.length > 0) expect.fail(`second run edits ${JSON.stringify(tidied)} (from ${JSON.stringify(source)})`);
      expect(second.nextNumber).toBe(first.nextNumber);
    }
  });
});
