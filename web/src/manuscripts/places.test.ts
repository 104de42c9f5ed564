import { describe, expect, it } from "vitest";
import type { Tree } from "../client/records";
import { folder_cards, folder_title, scope_options } from "./places";
import { grouped } from "../client/language";
import { reading_time } from "./reading_time";

const TREE: Tree = {
  roots: [
    {
      id: "managed",
      path: "/home/me/文稿箱",
      managed: true,
      peer: false,
      online: true,
      warning: null,
      nodes: [
        { rel: "Drafts", title: "", folder: true },
        { rel: "Drafts/Sub", title: "", folder: true },
        { rel: "Drafts/Sub/deep.md", title: "Deep", folder: false },
        { rel: "Drafts/a.md", title: "Alpha", folder: false },
        { rel: "Drafts/b.md", title: "第二章 (.*)", folder: false },
        { rel: "top.md", title: "", folder: false },
      ],
    },
    { id: "m1", path: "/srv/外部", managed: false, peer: false, online: false, warning: null, nodes: [{ rel: "x", title: "", folder: true }] },
  ],
};
const DRAFTS = { root: "managed", rel: "Drafts" };
const rels = (filter: string, dir = DRAFTS) => folder_cards(TREE, dir, filter).map((node) => node.rel);

describe("cards of the current folder", () => {
  it.each([
    ["", ["Drafts/a.md", "Drafts/b.md"]],
    ["ALPHA", ["Drafts/a.md"]],
    ["b.md", ["Drafts/b.md"]],
    ["(.*)", ["Drafts/b.md"]],
    ["drafts/", ["Drafts/a.md", "Drafts/b.md"]],
    ["deep", []],
  ])("filter %j", (filter, expected) => {
    expect(rels(filter)).toEqual(expected);
  });

  it("lists only a folder's own documents, none under a missing root", () => {
    expect(rels("", { root: "managed", rel: "Drafts/Sub" })).toEqual(["Drafts/Sub/deep.md"]);
    expect(rels("", { root: "managed", rel: "" })).toEqual(["top.md"]);
    expect(rels("", { root: "gone", rel: "" })).toEqual([]);
  });

  it.each([
    [DRAFTS, false, "Drafts"],
    [{ root: "managed", rel: "" }, true, "Manuscripts"],
    [{ root: "m1", rel: "" }, false, "外部"],
    [{ root: "gone", rel: "" }, false, "文稿箱"],
  ])("heading of %j", (dir, en, title) => {
    expect(folder_title(TREE, dir, en)).toBe(title);
  });
});

describe("scope picker options", () => {
  it("lists roots with their folders, an offline root's disabled; or roots alone", () => {
    const shown = (roots_only: boolean) => scope_options(TREE, roots_only, true).map(({ label, disabled }) => [label, disabled]);
    expect(shown(false)).toEqual([
      ["Library", false],
      ["Library / Drafts", false],
      ["Library / Drafts/Sub", false],
      ["外部", true],
      ["外部 / x", true],
    ]);
    expect(shown(true)).toEqual([
      ["Library", false],
      ["外部", true],
    ]);
  });
});

describe("reading time and counts", () => {
  it.each([
    [0, "0 min", "0 分钟"],
    [1, "1 min", "1 分钟"],
    [400, "1 min", "1 分钟"],
    [401, "2 min", "2 分钟"],
    [24_000, "1 h", "1 小时"],
    [24_001, "1 h 1 min", "1 小时 1 分钟"],
    [100_000, "4 h 10 min", "4 小时 10 分钟"],
    [-5, "0 min", "0 分钟"],
  ])("%i words", (words, en, zh) => {
    expect(reading_time(words, true)).toBe(en);
    expect(reading_time(words, false)).toBe(zh);
  });

  it("groups digits", () => {
    expect(grouped(1234567, true)).toBe("1,234,567");
    expect(grouped(1234567, false)).toBe("1,234,567");
  });
});
