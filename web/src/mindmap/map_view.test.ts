import { describe, expect, it } from "vitest";
import { flatten_tree, type OutlineNode } from "../outline/outline_node";
import { tree } from "../testing/outline_fixtures";
import { centre_scroll, fit_zoom, in_view, initial_folded, parent_options, sibling_moves, status_text, zoom_in, zoom_out } from "./map_view";

describe("in_view", () => {
  const viewport = { x: 400, y: 200, w: 800, h: 430 };
  it.each([
    ["inside", { x: 500, y: 300, w: 220, h: 39 }, true],
    ["within the 80-unit band on the left", { x: 100, y: 300, w: 221, h: 39 }, true],
    ["just beyond the band on the left", { x: 100, y: 300, w: 220, h: 39 }, false],
    ["just within the band on the right", { x: 1279, y: 300, w: 10, h: 10 }, true],
    ["at the band's right end", { x: 1280, y: 300, w: 10, h: 10 }, false],
    ["beyond the band below", { x: 500, y: 710, w: 10, h: 10 }, false],
  ])("draws a rectangle %s", (_, rect, drawn) => {
    expect(in_view(rect, viewport, 1)).toBe(drawn);
  });

  it("measures the band in map units at any zoom", () => {
    expect(in_view({ x: 1079, y: 0, w: 10, h: 10 }, { x: 0, y: 0, w: 500, h: 500 }, 0.5)).toBe(true);
    expect(in_view({ x: 1080, y: 0, w: 10, h: 10 }, { x: 0, y: 0, w: 500, h: 500 }, 0.5)).toBe(false);
  });
});

describe("zoom", () => {
  it("steps by 1.2 within 0.1 and 2, fits within 0.035 and 1.5", () => {
    expect(zoom_in(1.9)).toBe(2);
    expect(zoom_out(0.11)).toBe(0.1);
    expect(zoom_in(1)).toBeCloseTo(1.2);
    expect(fit_zoom({ w: 800, h: 430 }, { width: 1600, height: 430 })).toBe(0.5);
    expect(fit_zoom({ w: 800, h: 430 }, { width: 100, height: 100 })).toBe(1.5);
    expect(fit_zoom({ w: 10, h: 430 }, { width: 100_000, height: 100 })).toBe(0.035);
  });

  it("centres a box and never scrolls before the start", () => {
    expect(centre_scroll({ x: 1000, y: 500, w: 220, h: 40 }, 0.5, { w: 400, h: 200 })).toEqual({ left: 355, top: 160 });
    expect(centre_scroll({ x: 30, y: 30, w: 220, h: 39 }, 1, { w: 800, h: 430 })).toEqual({ left: 0, top: 0 });
  });
});

describe("node panel choices", () => {
  const rows = flatten_tree(tree("root(A(A1(A1a),A2),B,C)"));

  it.each([
    ["the first child", "A", { parent: "root", up: null, down: { before: "C" } }],
    ["a middle child", "B", { parent: "root", up: { before: "A" }, down: { before: null } }],
    ["the last child", "C", { parent: "root", up: { before: "B" }, down: null }],
    ["the root", "root", { parent: null, up: null, down: null }],
  ])("moves %s among its siblings", (_, id, moves) => {
    expect(sibling_moves(rows, id)).toEqual(moves);
  });

  it("offers every node outside the selected subtree as a parent, indented by depth", () => {
    expect(parent_options(rows, "A1").map((option) => option.label)).toEqual(["root", "\u3000A", "\u3000\u3000A2", "\u3000B", "\u3000C"]);
  });

  it("tells a manuscript's branch from its title heading by the file name", () => {
    const book = tree("root(F(H(S)),G)");
    const file = (node: OutlineNode, rel: string) => Object.assign(node, { kind: "file", source: { at: { root: "managed", rel }, from: 0, revision: "r" } });
    file(book.children[0], "卷一/第1章.md").label = "第一章 风起";
    book.children[0].children[0].label = "第一章 风起";
    file(book.children[1], "卷一/序.md").label = "序.md";
    expect(parent_options(flatten_tree(book), "S").map((option) => option.label)).toEqual([
      "root",
      "\u3000第一章 风起 · 第1章.md",
      "\u3000\u3000第一章 风起",
      "\u3000序.md",
    ]);
  });

  it("folds branches with children from depth 2 down", () => {
    expect([...initial_folded(tree("root(A(A1(A1a),A2),B)"))]).toEqual(["A1"]);
  });
});

describe("status line", () => {
  const TOO_LARGE = "File too large (os error 27)";
  const idle = { saving: false, exported: false };
  it.each([
    ["a save past the bound", TOO_LARGE, true, false, "导图太大（超过 8 MB），这次调整没有保存。可删去一些分支后重试。"],
    ["a save past the bound", TOO_LARGE, true, true, "The map is too large (over 8 MB); this change was not saved. Remove some branches and try again."],
    ["a load refused for a file above the bound", TOO_LARGE, false, false, TOO_LARGE],
    ["a conflict", "MAP_CONFLICT", true, true, "The map changed on disk. Export your version or reload."],
    ["another failure", "INVALID_PATH", true, false, "INVALID_PATH"],
  ])("shows %s (%j, loaded %s, English %s) as %j", (_, error, loaded, en, shown) => {
    expect(status_text({ ...idle, error, loaded }, en)).toBe(shown);
  });
});
