import { describe, expect, it } from "vitest";
import { justify_units } from "./justify";

const texts = (line: string) => justify_units(line).map((unit) => unit.text);

describe("justify_units", () => {
  it.each([
    ["Latin words keep whole, blanks cling before", "hello world", ["hello ", "world"]],
    ["digits and a hyphenated word", "第3章 long-term 2024年", ["第", "3", "章 ", "long-term ", "2024", "年"]],
    ["each Chinese character alone", "春眠不觉晓", ["春", "眠", "不", "觉", "晓"]],
    ["closing marks cling to what precedes", "好，走吧。", ["好，", "走", "吧。"]],
    ["opening marks cling to what follows", "他说：“走（快）”", ["他", "说：", "“走", "（快）”"]],
    ["an apostrophe inside a word", "don’t stop", ["don’t ", "stop"]],
    ["leading blanks start the first unit", "  字", ["  ", "字"]],
    ["an emoji joiner sequence is one cluster", "家👨‍👩‍👧人", ["家", "👨‍👩‍👧", "人"]],
  ])("%s", (_, line, units) => {
    expect(texts(line)).toEqual(units);
  });

  it("gives each unit its UTF-16 index", () => {
    expect(justify_units("a👍b 字").map((unit) => unit.at)).toEqual([0, 1, 3, 5]);
  });
});
