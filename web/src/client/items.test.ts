import { describe, expect, it } from "vitest";
import { base_name, item_key, parent_rel, path_label, same_item } from "./items";

describe("item helpers", () => {
  it("writes the item key as compact JSON", () => {
    expect(item_key({ root: "managed", rel: "卷一/\"序\".md" })).toBe('["managed","卷一/\\"序\\".md"]');
  });

  it("compares items by root and rel, absent ones never equal", () => {
    expect(same_item({ root: "a", rel: "x" }, { root: "a", rel: "x" })).toBe(true);
    expect(same_item({ root: "a", rel: "x" }, { root: "b", rel: "x" })).toBe(false);
    expect(same_item(null, null)).toBe(false);
  });

  it.each([
    ["a/b/c.md", "a/b", "c.md"],
    ["c.md", "", "c.md"],
    ["", "", ""],
  ])("splits %j into parent and base name", (rel, parent, base) => {
    expect(parent_rel(rel)).toBe(parent);
    expect(base_name(rel)).toBe(base);
  });

  it.each([
    ["", ""],
    ["D:\\Books\\Novel\\", "Novel"],
    ["\\\\?\\D:\\Books", "Books"],
    ["D:\\", "D:\\"],
    ["D:", "D:\\"],
    ["/", "/"],
    ["/home/me/novel/", "novel"],
    ["//server/share/books", "books"],
  ])("labels the path %j as %j", (path, label) => {
    expect(path_label(path)).toBe(label);
  });
});
