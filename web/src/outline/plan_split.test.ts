import { describe, expect, it } from "vitest";
import type { Heading } from "../client/records";
import { plan_split, type SplitMode } from "./plan_split";

/** Headings as [from, level, title]. */
const headings = (...list: [number, number, string][]): Heading[] => list.map(([from, level, title], index) => ({ from, line: index + 1, level, title }));
/** Parts written as "from title volume group", one text each. */
const parts = (list: Heading[], mode: SplitMode) => plan_split(list, mode).map(({ from, title, volume, group }) => `${from} ${title} ${volume} ${group}`);

describe("plan_split", () => {
  it.each([
    [
      "novel: volumes open groups, chapters carry their volume",
      "novel",
      headings([0, 1, "第一卷 风起"], [20, 2, "第一章"], [40, 2, "第二章"], [60, 1, "第二卷 云涌"], [80, 2, "第三章"]),
      ["0 第一卷 风起 第一卷 风起 1", "20 第一章 第一卷 风起 1", "40 第二章 第一卷 风起 1", "60 第二卷 云涌 第二卷 云涌 2", "80 第三章 第二卷 云涌 2"],
    ],
    [
      "novel: text before the first heading is a part of its own",
      "novel",
      headings([12, 2, "第一章"], [40, 2, "第二章"]),
      ["0 卷前文字  0", "12 第一章  0", "40 第二章  0"],
    ],
    [
      "novel: a book title before 《长河》第一卷 stays in group 0",
      "novel",
      headings([0, 1, "《长河》"], [10, 1, "《长河》第一卷"], [30, 2, "第一章"], [50, 2, "后记"]),
      ["0 《长河》  0", "10 《长河》第一卷 《长河》第一卷 1", "30 第一章 《长河》第一卷 1", "50 后记 《长河》第一卷 1"],
    ],
    [
      "levels: level one opens volumes",
      "levels",
      headings([0, 1, "A"], [10, 2, "a1"], [20, 1, "B"], [30, 2, "b1"]),
      ["0 A A 1", "10 a1 A 1", "20 B B 2", "30 b1 B 2"],
    ],
    [
      "levels: chapter titles do not matter",
      "levels",
      headings([0, 1, "第一卷"], [10, 2, "第一章"], [20, 2, "第二卷"]),
      ["0 第一卷 第一卷 1", "10 第一章 第一卷 1", "20 第二卷 第一卷 1"],
    ],
    [
      "novel without chapter titles falls back to levels",
      "novel",
      headings([0, 1, "上篇"], [10, 2, "一"], [20, 1, "下篇"]),
      ["0 上篇 上篇 1", "10 一 上篇 1", "20 下篇 下篇 2"],
    ],
    ["novel: only level-one headings are all group 0", "novel", headings([0, 1, "序"], [10, 1, "正文"]), ["0 序  0", "10 正文  0"]],
    ["levels: only level-one headings are all group 0", "levels", headings([0, 1, "序"], [10, 1, "正文"]), ["0 序  0", "10 正文  0"]],
    ["an empty heading list", "novel", [], ["0 卷前文字  0"]],
  ] as [string, SplitMode, Heading[], string[]][])("%s", (_, mode, list, expected) => {
    expect(parts(list, mode)).toEqual(expected);
  });
});
