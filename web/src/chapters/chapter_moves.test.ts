import { describe, expect, it } from "vitest";
import type { Item } from "../client/records";
import { library_tree } from "../testing/controller_fixture";
import { type Direction, can_move, folder_entries, move_change } from "./chapter_moves";

const tree = library_tree("书/", "书/卷一/", "书/卷一/第一章.md", "书/序.md", "书/卷二/", "书/后记.md", "空/", "别处.md");
const BOOK: Item = { root: "managed", rel: "书" };

describe("chapter moves", () => {
  it("lists a folder's own entries in tree order, and nothing for an empty folder or an unknown root", () => {
    expect(folder_entries(tree, BOOK).map((node) => node.rel)).toEqual(["书/卷一", "书/序.md", "书/卷二", "书/后记.md"]);
    expect(folder_entries(tree, { root: "managed", rel: "空" })).toEqual([]);
    expect(folder_entries(tree, { root: "gone", rel: "" })).toEqual([]);
  });

  it.each([
    ["first up is disabled", 0, "up", null],
    ["last down is disabled", 3, "down", null],
    ["up goes before the entry above", 2, "up", { before: "序.md" }],
    ["down names the entry two rows below", 0, "down", { before: "卷二" }],
    ["a document moves down like a folder", 1, "down", { before: "后记.md" }],
    ["down from the last but one goes to the end", 2, "down", {}],
  ] as [string, number, Direction, object | null][])("%s", (_, index, direction, expected) => {
    const entries = folder_entries(tree, BOOK);
    expect(can_move(entries, index, direction)).toBe(expected !== null);
    const change = move_change(entries, index, BOOK, direction);
    expect(change).toEqual(expected && { kind: "move", at: { root: "managed", rel: entries[index].rel }, to: BOOK, ...expected });
  });
});
