import { describe, expect, it } from "vitest";
import { node_id } from "./node_id";

describe("node_id", () => {
  it.each([
    ["a quotation mark", ['a"b'], '["a\\"b"]'],
    ["a backslash", ["a\\b"], '["a\\\\b"]'],
    ["a line feed", ["a\nb"], '["a\\nb"]'],
    ["U+0001", ["\u0001"], '["\\u0001"]'],
    ["a lone high surrogate", ["x\ud800y"], '["x\\ud800y"]'],
    ["an emoji", ["😀"], '["😀"]'],
    ["integers and texts mixed", ["heading", "卷一/正文.md", 2, "第一章", 2], '["heading","卷一/正文.md",2,"第一章",2]'],
  ])("writes %s as compact JSON", (_, values, id) => {
    expect(node_id(...values)).toBe(id);
  });
});
