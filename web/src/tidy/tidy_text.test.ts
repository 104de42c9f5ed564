import { describe, expect, it } from "vitest";
import { apply_edits } from "../testing/tidy_edits";
import { tidy_text } from "./tidy_text";
import type { TidyMode } from "./tidy_types";

const tidied = (source: string, mode: TidyMode, start = 1) => apply_edits(source, tidy_text(source, mode, start).edits);

describe("quotation marks", () => {
  it.each([
    ["corner", "“引文‘内’”", "「引文『内』」"],
    ["curly", "「引文『内』」", "“引文‘内’”"],
    ["corner", "don’t ’x ’x\n’a it's", "don’t 』x 』x\n』a it's"],
    ["corner", "‘”a”’", "『」a」』"],
    ["corner", "“a \"b\" c”", "「a 「b」 c」"],
    ["corner", "\"a\n\nb\" \"c\"", "「a\n\nb」 「c」"],
    ["corner", "” \"a\"", "」 「a」"],
    ["corner", "‘\"a\"’", "『「a」』"],
    ["corner", "a `\"b` \"c\"", "a `\"b` 「c」"],
    ["corner", "```\n\"x\n```\n\"y\"", "```\n\"x\n```\n「y」"],
    ["corner", "    \"x\n\n\"y\"", "    \"x\n\n「y」"],
    ["corner", "[x](y \"t) \"z\"", "[x](y 「t) 「z」"],
    ["corner", "[x](y \"t\") \"z\"", "[x](y \"t\") 「z」"],
    ["corner", "[r]: /u \"t\"\n\n\"z\"", "[r]: /u \"t\"\n\n「z」"],
    ["corner", "[x](</“u>) <http://a\"b> \"z\"", "[x](</“u>) <http://a\"b> 「z」"],
    ["corner", "<span title=\"t\">\"z\"</span>", "<span title=\"t\">「z」</span>"],
    ["corner", "<div title=\"t\">\n\"z\n</div>\n\n\"z\"", "<div title=\"t\">\n\"z\n</div>\n\n「z」"],
    ["corner", "<!-- \"z -->\n\n\"z\"", "<!-- \"z -->\n\n「z」"],
    ["corner", "a <!-- \"z\" --> b", "a <!-- 「z」 --> b"],
    ["corner", "x \\\" \"y\"", "x \\\" 「y」"],
    ["corner", "a `\"b\" \"c\"", "a `「b」 「c」"],
    ["corner", "```\n\"x\"", "```\n\"x\""],
    ["corner", "\uD800\"a\"\uDC00", "\uD800「a」\uDC00"],
  ] as const)("%s: %j", (mode, source, expected) => {
    expect(tidied(source, mode)).toBe(expected);
  });

  // An ASCII " is read from its neighbours; only where they leave it open do
  // the quotations already open decide, counted over line breaks from the
  // last blank line, heading or chapter line.
  it.each([
    ["a stray mark stays on its line", "corner", '他说："明天见。\n她说："好的。"\n他又说："再见。"', "他说：「明天见。\n她说：「好的。」\n他又说：「再见。」"],
    ["a hard-wrapped paragraph", "curly", '"Hello,\nworld."', "“Hello,\nworld.”"],
    ["a comma closes the quotation open on its line", "corner", '"好的，"他说，"我是谁。"', "「好的，」他说，「我是谁。」"],
    ["a comma opens when none is open", "corner", '他说，"明天见。', "他说，「明天见。"],
    ["English dialogue", "curly", '"Hello," he said, "how are you?"', "“Hello,” he said, “how are you?”"],
    ["a dash leaves it to the open quotation", "corner", '"快跑——"他喊', "「快跑——」他喊"],
    ["brackets around it", "corner", '（"注"）', "（「注」）"],
    ["white space on both sides", "corner", 'a " b\n“a " b', "a 「 b\n「a 」 b"],
    ["a mark that both starts and ends a line", "corner", '"……"\n"', "「……」\n「"],
    ["a quotation goes on after a line break", "corner", '他说："今天的天气真好，我们去公园散步吧，顺便买\n点东西。"她点了点头。', "他说：「今天的天气真好，我们去公园散步吧，顺便买\n点东西。」她点了点头。"],
    ["a quotation goes on over lines", "corner", '“甲\n乙\n丙"丁', "「甲\n乙\n丙」丁"],
    ["the count starts again after a blank line", "corner", '“甲\n \u3000\n乙"丙', "「甲\n \u3000\n乙「丙"],
    ["the count starts again at a heading", "corner", '“甲\n## 乙"丙', "「甲\n## 乙「丙"],
    ["the count starts again after a heading", "corner", '# “甲\n乙"丙', "# 「甲\n乙「丙"],
    ["the count starts again after a chapter line", "corner", '“甲\n　第十二章 归来\n乙"丙', "「甲\n　第十二章 归来\n乙「丙"],
    ["a line that only begins like a chapter goes on", "corner", '“甲\n第二天早上他走了\n乙"丙', "「甲\n第二天早上他走了\n乙」丙"],
    ["the count starts again after a chapter line ended by CRLF", "corner", '“甲\r\n第二章\r\n乙"丙', "「甲\r\n第二章\r\n乙「丙"],
    ["the count starts again after a setext heading", "corner", '“甲\n乙\n===\n丙"丁', "「甲\n乙\n===\n丙「丁"],
    ["the count starts again at a setext heading ended by CRLF", "corner", '“甲\r\n乙"丙\r\n---\r\n丁"', "「甲\r\n乙「丙\r\n---\r\n丁」"],
    ["a line that only begins like an underline goes on", "corner", '“甲\n=== 乙\n丙"丁', "「甲\n=== 乙\n丙」丁"],
    ["characters beyond the basic plane", "corner", '𠀀"𠀀"𠀀', "𠀀「𠀀」𠀀"],
  ] as const)("%s", (_, mode, source, expected) => {
    expect(tidied(source, mode)).toBe(expected);
  });

  it("records one edit per changed mark, with the first one as the sample", () => {
    const result = tidy_text('他说"好"与"不"。\n', "curly", 1);
    expect(result.edits.map((edit) => edit.insert)).toEqual(["“", "”", "“", "”"]);
    expect(result.sample).toEqual({ line: 1, before: '他说"好"与"不"。', after: "他说“好\"与\"不\"。" });
    expect(result.nextNumber).toBe(1);
  });

  it("leaves marks already in place out of the edits", () => {
    expect(tidy_text('「a"', "corner", 1).edits).toEqual([{ from: 2, to: 3, insert: "」" }]);
  });

  it("counts positions in UTF-16 units after astral characters", () => {
    const result = tidy_text('𠀀𠀀\n𠀀"a', "corner", 1);
    expect(result.edits).toEqual([{ from: 7, to: 8, insert: "「" }]);
    expect(result.sample).toEqual({ line: 2, before: '𠀀"a', after: "𠀀「a" });
  });
});

describe("blank lines", () => {
  it.each([
    ["a\n\n\n\nb", "a\n\nb"],
    ["a\n \n\u3000\nb", "a\n \nb"],
    ["a\n\t\r\n\r\n\nb", "a\n\t\r\nb"],
    ["\n\n\na", "\na"],
    ["a\n\n\n", "a\n\n"],
    ["a\n\n  ", "a\n\n"],
    ["\n\n", "\n"],
    ["\n", "\n"],
    ["```\n\n\n\n```\n\n\nb", "```\n\n\n\n```\n\nb"],
    ["    x\n\n\n    y", "    x\n\n\n    y"],
    ["<pre>\n\n\n</pre>", "<pre>\n\n\n</pre>"],
    ["```\nx\n\n\n", "```\nx\n\n\n"],
  ])("%j", (source, expected) => {
    expect(tidied(source, "blank")).toBe(expected);
  });

  it("removes each extra line with its line break, one edit per line", () => {
    const result = tidy_text("a\n\n\n\nb", "blank", 1);
    expect(result.edits).toEqual([
      { from: 3, to: 4, insert: "" },
      { from: 4, to: 5, insert: "" },
    ]);
    expect(result.sample).toEqual({ line: 3, before: "\n", after: "" });
  });
});

describe("chapter numbers", () => {
  it.each([
    [5, "# 第三章 A\n## 第十章 B\n### 第五章 C", "# 第5章 A\n## 第6章 B\n### 第五章 C", 7],
    [1, "```\n## 第一章\n```\n## 第一章", "```\n## 第一章\n```\n## 第1章", 2],
    [1, "# 第1章\n# 第2章\n# 第3章", "# 第1章\n# 第2章\n# 第3章", 4],
    [1, "#第一章\n### 第一章\n    ## 第一章\n####### 第一章", "#第一章\n### 第一章\n    ## 第一章\n####### 第一章", 1],
    [1, "# 第一卷\n第一章\n第二章\n===\n# 第 一章\n# 第一 章\n# 序 第一章", "# 第一卷\n第一章\n第二章\n===\n# 第 一章\n# 第一 章\n# 序 第一章", 1],
    [1, "## 第１２章\n## 第两百零一节\n#\t第〇回\n   # 第01章 雨", "## 第1章\n## 第2节\n#\t第3回\n   # 第4章 雨", 5],
    [1, "<div>\n## 第一章\n</div>\n\n## 第九章", "<div>\n## 第一章\n</div>\n\n## 第1章", 2],
    [1, "# `第一章`\n# 第\\一章", "# `第一章`\n# 第\\一章", 1],
    [9_999_999, "# 第一章\n# 第二章", "# 第9999999章\n# 第10000000章", 10_000_001],
  ])("from %d: %j", (start, source, expected, next) => {
    const result = tidy_text(source, "renumber", start);
    expect(apply_edits(source, result.edits)).toBe(expected);
    expect(result.nextNumber).toBe(next);
  });

  it("shows the first renumbered heading as the sample", () => {
    expect(tidy_text("正文\n## 第十二章 雨夜\n", "renumber", 1).sample).toEqual({ line: 2, before: "## 第十二章 雨夜", after: "## 第1章 雨夜" });
  });
});

describe("the sample", () => {
  it.each([
    ["stops its tail at the line's end", `${"字".repeat(20)}"ab\nc`, { line: 1, before: `${"字".repeat(14)}"ab`, after: `${"字".repeat(14)}「ab` }],
    ["stops its lead at the line's start", 'x\nab"c', { line: 2, before: 'ab"c', after: "ab「c" }],
  ])("%s", (_, source, sample) => {
    expect(tidy_text(source, "corner", 1).sample).toEqual(sample);
  });

  it("cuts a long replaced text to its first 30 units", () => {
    const blanks = " ".repeat(40);
    expect(tidy_text(`a\n\n${blanks}\nb`, "blank", 1).sample).toEqual({ line: 3, before: " ".repeat(30), after: "" });
  });
});

describe("every text gets a result", () => {
  it.each(["", "\n\n\n", "\uDC00\uD800", "`".repeat(5000), `${"[a](".repeat(500)}\n~~~`])("%#", (source) => {
    for (const mode of ["corner", "curly", "blank", "renumber"] as const) {
      expect(tidy_text(source, mode, 3)).toMatchObject({ nextNumber: 3 });
    }
  });

  it("handles a line of a million characters", () => {
    const line = `"${"字".repeat(1_000_000)}"`;
    expect(tidy_text(line, "corner", 1).edits).toHaveLength(2);
  });

  it.each([0, 10_000_000, 1.5, -1, Number.NaN, Number.POSITIVE_INFINITY])("refuses the start %d", (start) => {
    expect(() => tidy_text("# 第一章", "renumber", start)).toThrow("INVALID_START");
    expect(() => tidy_text("", "corner", start)).toThrow("INVALID_START");
  });
});
