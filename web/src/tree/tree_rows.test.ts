import { describe, expect, it } from "vitest";
import { item_key } from "../client/items";
import type { Root, TreeNode } from "../client/records";
import { row_indent, tree_rows } from "./tree_rows";

const node = (rel: string, title = ""): TreeNode => ({ rel: rel.replace(/\/$/, ""), title, folder: rel.endsWith("/") });

function root(id: string, fields: Partial<Root>, ...rels: string[]): Root {
  return { id, path: `/home/me/${id}`, managed: false, peer: false, online: true, warning: null, nodes: rels.map((rel) => node(rel)), ...fields };
}

const LIBRARY = root("managed", { managed: true }, "a/", "a/x.md", "b/", "b/c/", "b/c/y.md", "z.md");
const PEER = root("p1", { peer: true, path: "/home/me/别册" }, "p.md");
const MOUNT = root("m1", { path: "/srv/外部/", online: false }, "q.md");
const keys = (...items: [string, string][]) => new Set(items.map(([root, rel]) => item_key({ root, rel })));
const labels = (roots: Root[], opened: Set<string>, en = false) => tree_rows(roots, opened, en).map((row) => row.label);

describe("tree rows", () => {
  it.each([
    ["an empty expanded set shows the roots only", keys(), ["文稿箱", "别册", "外部"]],
    ["the default set shows the library's top level", keys(["managed", ""]), ["文稿箱", "a", "b", "无标题文稿", "别册", "外部"]],
    ["a collapsed folder hides what lies below it, between expanded ones", keys(["managed", ""], ["managed", "b/c"], ["p1", ""]), ["文稿箱", "a", "b", "无标题文稿", "别册", "无标题文稿", "外部"]],
    ["every expanded level", keys(["managed", ""], ["managed", "b"], ["managed", "b/c"]), ["文稿箱", "a", "b", "c", "无标题文稿", "无标题文稿", "别册", "外部"]],
  ])("%s", (_name, opened, expected) => {
    expect(labels([LIBRARY, PEER, MOUNT], opened)).toEqual(expected);
  });

  it("labels, icons, depths and the offline mark", () => {
    const titled = root("managed", { managed: true }, "a/");
    titled.nodes.push({ rel: "a/第一章.md", title: "<b>第一章</b>", folder: false });
    const rows = tree_rows([titled, PEER, MOUNT], keys(["managed", ""], ["managed", "a"]), true);
    expect(rows.map(({ label, icon, depth, offline, isRoot }) => [label, icon, depth, offline, isRoot])).toEqual([
      ["Manuscripts", "folder", 0, false, true],
      ["a", "folder", 1, false, false],
      ["<b>第一章</b>", "doc", 2, false, false],
      ["别册", "folder", 0, false, true],
      ["外部", "mount", 0, true, true],
    ]);
  });

  it("numbers each row among the rows shown beside it", () => {
    const rows = tree_rows([LIBRARY, PEER, MOUNT], keys(["managed", ""], ["managed", "b"], ["managed", "b/c"]), false);
    expect(rows.map((row) => `${row.item.rel || row.label} ${row.setPosition}/${row.setSize}`)).toEqual([
      "文稿箱 1/3",
      "a 1/3",
      "b 2/3",
      "b/c 1/1",
      "b/c/y.md 1/1",
      "z.md 3/3",
      "别册 2/3",
      "外部 3/3",
    ]);
  });

  it("leaves out entries listed before their folder, under a missing folder, or twice", () => {
    const odd = root("managed", { managed: true }, "late/x.md", "late/", "ghost/y.md", "k.md", "k.md");
    expect(labels([odd], keys(["managed", ""], ["managed", "late"], ["managed", "ghost"]))).toEqual(["文稿箱", "late", "无标题文稿"]);
  });

  it.each([
    [0, 8],
    [1, 20],
    [10, 128],
    [12, 128],
  ])("depth %i is indented %i pixels", (depth, indent) => {
    expect(row_indent(depth)).toBe(indent);
  });
});
