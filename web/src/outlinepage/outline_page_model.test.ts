import { describe, expect, it } from "vitest";
import type { Root } from "../client/records";
import { book_tree } from "../outline/book_tree";
import { entry } from "../testing/outline_fixtures";
import { book_map_key, chapter_pick, outline_rows, row_indent, scope_choices, scope_label, summary_line, visible_rows } from "./outline_page_model";

const root = (id: string, path: string, managed: boolean, online: boolean, folders: string[]): Root => ({
  id,
  path,
  managed,
  peer: !managed,
  online,
  warning: null,
  nodes: [...folders.map((rel) => ({ rel, title: rel, folder: true })), { rel: "a.md", title: "a", folder: false }],
});
const WORKSPACE = {
  roots: [root("managed", "/home/w/文稿箱", true, true, ["卷一", "卷一/上"]), root("r2", "/mnt/旧稿/", false, true, []), root("r3", "/gone", false, false, ["x"])],
};

describe("scopes", () => {
  it("lists online roots with their folders, then the open manuscript", () => {
    const choices = scope_choices(WORKSPACE, { root: "r2", rel: "甲/乙.md" }, false).map((choice) => choice.label);
    expect(choices).toEqual(["文稿箱", "文稿箱 / 卷一", "文稿箱 / 卷一/上", "旧稿", "当前文稿 · 乙.md"]);
    expect(scope_choices(WORKSPACE, { root: "r3", rel: "x/y.md" }, true).map((choice) => choice.label).at(-1)).toBe("旧稿");
  });

  it.each([
    [{ root: "managed", rel: "" }, true, "Library"],
    [{ root: "r2", rel: "" }, false, "旧稿"],
    [{ root: "managed", rel: "卷一/上" }, false, "上"],
  ])("names the scope %j", (scope, en, label) => {
    expect(scope_label(scope, WORKSPACE, en)).toBe(label);
  });
});

describe("outline rows", () => {
  const entries = [entry("卷一/甲.md", [["第一章 风", 2], ["第二章 雨", 2]], "甲"), entry("乙.md", [["第一章 雪", 2]], "乙")];
  const rows = outline_rows(book_tree(entries, "文稿箱", { root: "managed", rel: "" }));

  it("leaves out a root without a source and filters by manuscript and by label", () => {
    expect(rows.map((row) => row.node.label)).toEqual(["卷一", "甲", "第一章 风", "第二章 雨", "乙", "第一章 雪"]);
    expect(visible_rows(rows, null, " 第一章 ").map((row) => row.node.label)).toEqual(["第一章 风", "第一章 雪"]);
    expect(visible_rows(rows, { root: "managed", rel: "卷一/甲.md" }, "").map((row) => row.node.label)).toEqual(["甲", "第一章 风", "第二章 雨"]);
    expect(visible_rows(rows, { root: "managed", rel: "卷一/甲.md" }, "雪")).toEqual([]);
  });

  it("keeps a manuscript scope's root row and indents by its depth", () => {
    const single = outline_rows(book_tree([entries[1]], "乙.md", { root: "managed", rel: "乙.md" }));
    expect(single.map((row) => row.node.label)).toEqual(["乙", "第一章 雪"]);
    expect([row_indent(0, true), row_indent(1, true), row_indent(1, false), row_indent(9, false)]).toEqual([5, 19, 5, 75]);
  });

  it("sums the words with digit grouping", () => {
    expect(summary_line([{ ...entries[0], words: 12_000 }, { ...entries[1], words: 345 }], false)).toBe("2 篇文稿 · 12,345 字");
    expect(book_map_key({ root: "managed", rel: "" })).toBe('["book",""]');
  });
});

describe("chapter_pick", () => {
  const open = entry("正文.md", [["第一章", 2, 10], ["第二章", 2, 20], ["第三章", 2, 30]], "正文", 100);
  const other = entry("外传.md", [["第一章 起", 2, 0], ["第二章", 2, 50]], "外传", 80);
  const doc = open.at;
  it.each([
    ["the caret's chapter of the open manuscript", null, 35, [30, 100]],
    ["the whole manuscript before its first heading", null, 5, [0, 100]],
    ["another manuscript's heading at 0, whatever the caret", { at: other.at }, 35, [0, 50]],
    ["the chosen chapter", { at: doc, id: '["heading","正文.md",2,"第二章",1]' }, 35, [20, 30]],
  ])("picks %s", (_, choice, caret, range) => {
    const pick = chapter_pick([open, other], choice, doc, caret)!;
    expect([pick.chapter.from, pick.chapter.to]).toEqual(range);
  });

  it("falls back to the first manuscript and to nothing without entries", () => {
    expect(chapter_pick([other, open], null, null, 35)?.entry).toBe(other);
    expect(chapter_pick([], null, doc, 0)).toBeNull();
  });
});
