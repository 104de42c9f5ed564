import { describe, expect, it } from "vitest";
import { entry, shape } from "../testing/outline_fixtures";
import { chapter_tree } from "./chapter_tree";
import { node_id } from "./node_id";
import { pick_chapter } from "./pick_chapter";

const novel = entry("长河.md", [
  ["第一卷 风起", 1, 10],
  ["第一章", 2, 20],
  ["场景", 2, 30],
  ["第二章", 2, 50],
  ["第三章", 2, 70],
  ["尾声", 2, 90],
]);
const id_of = (title: string, level = 2) => node_id("heading", "长河.md", level, title, 1);

describe("pick_chapter", () => {
  it.each([
    ["an offset inside the third chapter", 75, undefined, "第三章", 70, 1000],
    ["an offset inside a middle chapter", 55, undefined, "第二章", 50, 70],
    ["an offset inside a scene: its chapter, which ends at the next chapter", 35, undefined, "第一章", 20, 50],
    ["an offset before the first heading: the whole manuscript", 5, undefined, "书名", 0, 1000],
    ["the id root, whatever the offset", 75, "root", "书名", 0, 1000],
    ["a known id, whatever the offset", 5, id_of("第二章"), "第二章", 50, 70],
    ["an id the manuscript no longer has: the offset rule", 55, id_of("第九章"), "第二章", 50, 70],
    ["the volume by its id", 75, id_of("第一卷 风起", 1), "第一卷 风起", 10, 1000],
  ])("picks for %s", (_, offset, id, label, from, to) => {
    const picked = pick_chapter(novel, offset, id);
    expect([picked.node.label, picked.from, picked.to]).toEqual([label, from, to]);
  });

  it("falls back to the last heading when no heading is a chapter or volume title", () => {
    const essays = entry("随笔.md", [["序", 1, 0], ["后记", 1, 40]]);
    expect(pick_chapter(essays, 50).node.label).toBe("后记");
  });
});

describe("chapter_tree", () => {
  const plain = entry("短篇.md", [], "短篇", 500);
  const lines = (count: number, first = 0) => Array.from({ length: count }, (_, index) => ({ from: first + index, title: `行${index + 1}` }));

  it.each([
    [18, "短篇(" + lines(18).map((line) => line.title).join(",") + ")"],
    [19, "短篇(第 1–12 段(" + lines(12).map((line) => line.title).join(",") + "),第 13–19 段(行13,行14,行15,行16,行17,行18,行19))"],
  ])("groups a run of %i plain lines only when it is longer than 18", (count, expected) => {
    expect(shape(chapter_tree(pick_chapter(plain, 0), lines(count), false))).toBe(expected);
  });

  it("cuts 40 lines into groups of 12 with their numbers in both languages", () => {
    const labels = (en: boolean) => chapter_tree(pick_chapter(plain, 0), lines(40), en).children.map((group) => group.label);
    expect(labels(false)).toEqual(["第 1–12 段", "第 13–24 段", "第 25–36 段", "第 37–40 段"]);
    expect(labels(true)).toEqual(["Paragraphs 1–12", "Paragraphs 13–24", "Paragraphs 25–36", "Paragraphs 37–40"]);
  });

  it("puts lines under their sections, skips the chapter's own heading line and groups inside sections", () => {
    const chapter = pick_chapter(novel, 25);
    const paragraphs = [{ from: 20, title: "第一章" }, { from: 21, title: "雨" }, { from: 22, title: "雨" }, { from: 30, title: "场景" }, ...lines(19, 31)];
    const tree = chapter_tree(chapter, paragraphs, false);
    expect(shape(tree)).toBe("第一章(雨,雨,场景(第 1–12 段(" + lines(12).map((line) => line.title).join(",") + "),第 13–19 段(行13,行14,行15,行16,行17,行18,行19)))");
    expect([tree.id, tree.source?.from]).toEqual(["root", 20]);
    const [first_rain, second_rain, scene] = tree.children;
    expect(first_rain.id).toBe(node_id("text", id_of("第一章"), "root", "雨", 1));
    expect(second_rain.id).toBe(node_id("text", id_of("第一章"), "root", "雨", 2));
    expect(second_rain.source).toEqual({ ...chapter.node.source, from: 22 });
    expect(scene.id).toBe(id_of("场景"));
    const first_line = node_id("text", id_of("第一章"), id_of("场景"), "行1", 1);
    expect(scene.children[0].id).toBe(node_id("group", id_of("场景"), first_line));
    expect(scene.children[0].children[0].id).toBe(first_line);
  });

  it("keeps a title heading of the whole manuscript as a section", () => {
    const titled = entry("长河.md", [["长河", 1, 0], ["第一章", 2, 10]], "长河", 100);
    const paragraphs = [{ from: 0, title: "# 长河" }, { from: 5, title: "引子" }, { from: 10, title: "## 第一章" }, { from: 15, title: "雨" }];
    expect(shape(chapter_tree(pick_chapter(titled, 0, "root"), paragraphs, false))).toBe("长河(长河(引子,第一章(雨)))");
  });
});
