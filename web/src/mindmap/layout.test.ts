import { describe, expect, it } from "vitest";
import { tree } from "../testing/outline_fixtures";
import { char_width, edge_path, layout_map, wrap_label } from "./layout";

const boxes = (text: string, folded?: Set<string>) => layout_map(tree(text), folded).nodes.map(({ node, x, y, h, parent }) => [node.id, x, y, h, parent]);

describe("wrap_label", () => {
  it.each([
    [" ", 7.8],
    ["~", 7.8],
    ["\t", 14],
    ["\u007f", 14],
    ["字", 14],
    ["😀", 14],
  ])("measures %j as %d units", (character, width) => {
    expect(char_width(character)).toBe(width);
  });

  it.each([
    ["26 printable ASCII characters", "a".repeat(26), [25, 1]],
    ["15 Chinese characters", "字".repeat(15), [14, 1]],
    ["mixed widths", "字".repeat(13) + "abc", [15, 1]],
    ["characters outside the BMP, one wide step each", "😀".repeat(15), [28, 2]],
    ["an empty label", "", [0]],
  ])("wraps %s", (_, label, lengths) => {
    expect(wrap_label(label).map((line) => line.length)).toEqual(lengths);
    expect(wrap_label(label).join("")).toBe(label);
  });
});

describe("layout_map", () => {
  it("lays out a root with one leaf as in the reference figure", () => {
    const layout = layout_map(tree("root(leaf)"));
    expect([layout.width, layout.height]).toEqual([545, 101]);
    expect(boxes("root(leaf)")).toEqual([
      ["root", 30, 30, 39, null],
      ["leaf", 295, 30, 39, "root"],
    ]);
    const [root, leaf] = layout.nodes;
    expect(edge_path(root, leaf)).toBe("M250 49.5 C272.5 49.5 272.5 49.5 295 49.5");
  });

  it.each([
    [1, 39],
    [2, 54],
    [3, 72],
  ])("makes a box of %i lines %i high", (count, height) => {
    const label = "字".repeat(14 * (count - 1) + 1);
    expect(layout_map(tree(label)).nodes[0].h).toBe(height);
  });

  it("centres a parent on its first and last child, never above its subtree's first row", () => {
    const tall = "字".repeat(60);
    expect(boxes(`root(A(A1,A2,A3),${tall}(B1))`)).toEqual([
      ["root", 30, 153.25, 39, null],
      ["A", 295, 83, 39, "root"],
      ["A1", 560, 30, 39, "A"],
      ["A2", 560, 83, 39, "A"],
      ["A3", 560, 136, 39, "A"],
      [tall, 295, 189, 108, "root"],
      ["B1", 560, 189, 39, tall],
    ]);
    const layout = layout_map(tree(`root(A(A1,A2,A3),${tall}(B1))`));
    expect(layout.height).toBe(189 + 108 + 14 + 18);
    expect(edge_path(layout.nodes[0], layout.nodes[1])).toBe("M250 172.75 C272.5 172.75 272.5 102.5 295 102.5");
  });

  it("gives a folded node its box but none below it, and moves later rows up", () => {
    expect(boxes("root(A(A1,A2),B)", new Set(["A"]))).toEqual([
      ["root", 30, 56.5, 39, null],
      ["A", 295, 30, 39, "root"],
      ["B", 295, 83, 39, "root"],
    ]);
    expect(layout_map(tree("root(A(A1(A11)),B)"), new Set(["A1"])).width).toBe(30 + 265 * 2 + 220 + 30);
  });
});
