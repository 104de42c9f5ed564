import { describe, expect, it } from "vitest";
import { restore_caret } from "./caret";

describe("restore_caret", () => {
  const text = "a😀b"; // the emoji is a surrogate pair at 1..3
  it.each<[string | null, number]>([
    [null, 0],
    ["", 0],
    ["2", 1],
    ["3", 3],
    ["abc", 0],
    ["-5", 0],
    ["1.5", 0],
    ["99", 4],
    ["1e3", 4],
    ["9007199254740993", 0],
  ])("restores %j as %i", (stored, caret) => {
    expect(restore_caret(stored, text)).toBe(caret);
  });
});
