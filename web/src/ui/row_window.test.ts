import { describe, expect, it } from "vitest";
import { UNMEASURED_VIEWPORT, row_window } from "./row_window";

describe("row_window", () => {
  it.each([
    ["an empty list builds nothing", 0, 63, 0, 600, { first: 0, end: 0, before: 0, after: 0 }],
    ["a list shorter than the viewport builds every row", 5, 63, 0, 600, { first: 0, end: 5, before: 0, after: 0 }],
    ["1,000 cards at offset 10,000", 1000, 63, 10_000, 600, { first: 152, end: 175, before: 9576, after: 51_975 }],
    ["before the first measurement", 1000, 28, 0, UNMEASURED_VIEWPORT, { first: 0, end: 30, before: 0, after: 27_160 }],
    ["an offset past the end after the list shrank", 10, 60, 50_000, 600, { first: 4, end: 10, before: 240, after: 0 }],
  ])("%s", (_, count, pitch, offset, viewport, expected) => {
    const window = row_window(count, pitch, offset, viewport);
    expect(window).toEqual(expected);
    expect(window.before + (window.end - window.first) * pitch + window.after).toBe(count * pitch);
  });

  it("builds a bounded number of rows however long the list", () => {
    for (const offset of [0, 31_500_000, 62_999_937, 1e12]) {
      const { first, end } = row_window(1_000_000, 63, offset, 600);
      expect(end - first).toBeLessThanOrEqual(Math.ceil(600 / 63) + 13);
    }
  });
});
