import { describe, expect, it } from "vitest";
import { type PressKind, WordOrder } from "./word_order";

/** A writer's word, in the order the page hears it: a press on a named target, or a switch or step asked for. */
type Word = ["press", PressKind, string] | ["switch" | "step", "by press" | "asked"] | ["focus", string];

function told(words: Word[]): { order: WordOrder<string>; step_asked: number } {
  const order = new WordOrder<string>();
  let step_asked = -1;
  for (const word of words) {
    if (word[0] === "press") order.pressed(word[1], word[2], 0);
    else if (word[0] === "focus") order.focused(word[1]);
    else {
      const { seq } = order.asked(word[0], word[1] === "by press");
      if (step_asked < 0) step_asked = seq;
    }
  }
  return { order, step_asked };
}

const in_text = (target: string) => target === "甲's text";
const standing = () => true;

describe("the writer stays in the open manuscript's text", () => {
  it.each<[string, Word[], boolean]>([
    ["pressed into after the step was asked", [["step", "asked"], ["press", "text", "甲's text"]], true],
    ["pressed into after a switch was asked", [["switch", "asked"], ["press", "text", "甲's text"]], true],
    ["pressed into before the step was asked", [["press", "text", "甲's text"], ["step", "asked"]], false],
    ["pressed into, then a switch asked by a key (Ctrl+N) leads", [["step", "asked"], ["press", "text", "甲's text"], ["switch", "asked"]], false],
    ["pressed into, then another step asked: the first still stays", [["step", "asked"], ["press", "text", "甲's text"], ["step", "asked"]], true],
    ["pressed into, then a field, whose press decides", [["step", "asked"], ["press", "text", "甲's text"], ["press", "field", "filter"]], false],
    ["pressed into, then a right-click and a menu's entry, which decide nothing of it", [["step", "asked"], ["press", "text", "甲's text"], ["press", "control", "甲's row"], ["press", "control", "重命名"]], true],
    ["pressed into the text of another, no longer open", [["step", "asked"], ["press", "text", "乙's text"]], false],
    ["a press on a row after it asks for that one", [["step", "asked"], ["press", "row", "乙's row"], ["switch", "by press"]], false],
  ])("%s: %s", (_, words, stays) => {
    const { order, step_asked } = told(words);
    expect(order.stays(step_asked, in_text)).toBe(stays);
  });
});

describe("which press decides where the keys go", () => {
  it.each<[string, Word[], string | null]>([
    ["a press with nothing asked since", [["press", "field", "filter"]], "filter"],
    ["a switch asked since by a key", [["press", "field", "filter"], ["switch", "asked"]], null],
    ["a step asked since by another press's click", [["press", "control", "确认"], ["step", "asked"]], null],
    ["a row's press whose drag asked for a move", [["press", "row", "辛's row"], ["step", "by press"]], "辛's row"],
    ["a row's press whose click asked for its manuscript", [["press", "row", "乙's row"], ["switch", "by press"]], "乙's row"],
    ["a row's press, then a step asked by a key", [["press", "row", "乙's row"], ["switch", "by press"], ["step", "asked"]], null],
  ])("%s", (_, words, deciding) => {
    expect(told(words).order.deciding?.target ?? null).toBe(deciding);
  });

  it.each<[string, PressKind, boolean, "switch" | "step"]>([
    ["a step a row's press asked for by its drag is a switch to the manuscript it opens", "row", true, "switch"],
    ["a step asked by a key while a row's press decides is a step", "row", false, "step"],
    ["a step a button's click asked for is a step", "control", true, "step"],
  ])("%s", (_, kind, by_press, asked) => {
    const order = new WordOrder<string>();
    order.pressed(kind, "pressed", 0);
    expect(order.asked("step", by_press).kind).toBe(asked);
  });

  it("is no longer the press whose held input is over, though focusing for older words still yields to it", () => {
    const { order } = told([["step", "asked"], ["press", "field", "filter"], ["focus", "filter"]]);
    order.held_over();
    expect([order.deciding, order.yields(1, standing), order.typing_elsewhere(in_text, standing)]).toEqual([null, true, false]);
  });
});

describe("focusing on behalf of a word", () => {
  it.each<[string, Word[], number, boolean]>([
    ["older than a press whose focus stands yields", [["step", "asked"], ["press", "field", "filter"], ["focus", "filter"]], 1, true],
    ["as new as the latest press goes on", [["press", "field", "filter"], ["focus", "filter"], ["step", "asked"]], 3, false],
  ])("%s", (_, words, word, yields) => {
    expect(told(words).order.yields(word, standing)).toBe(yields);
  });

  it("goes on when what the press focused no longer has the focus", () => {
    const { order } = told([["step", "asked"], ["press", "field", "filter"], ["focus", "filter"]]);
    expect(order.yields(1, (press) => press.focused !== "filter")).toBe(false);
  });
});

describe("where what was typed after a press begins", () => {
  it("waits for a composition open at the press to commit", () => {
    const order = new WordOrder<string>();
    const press = order.pressed("row", "乙's row", null);
    order.committed(3);
    order.committed(5);
    expect(press.at).toBe(3);
  });
});
