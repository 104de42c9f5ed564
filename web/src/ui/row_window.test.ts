import { describe, expect, it } from "vitest";
import { UNMEASURED_VIEWPORT, offset_showing, row_runs, row_window } from "./row_window";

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

describe("row_runs", () => {
  const window = { first: 100, end: 140, before: 0, after: 0 };
  it.each([
    ["nothing kept", null, [[100, 140]]],
    ["a kept row far above, with its neighbours", 10, [[9, 12], [100, 140]]],
    ["a kept row far below", 500, [[100, 140], [499, 502]]],
    ["the first row kept has no neighbour above", 0, [[0, 2], [100, 140]]],
    ["the last row kept has none below", 999, [[100, 140], [998, 1000]]],
    ["a kept row inside the window", 120, [[100, 140]]],
    ["a kept row whose neighbour touches the window", 141, [[100, 143]]],
    ["a kept row that no longer exists", 1000, [[100, 140]]],
  ])("%s", (_, kept, expected) => {
    expect(row_runs(window, 1000, kept).map(({ first, end }) => [first, end])).toEqual(expected);
  });
});

describe("offset_showing", () => {
  it.each([
    ["a row in view stays put", 10, 200, 200],
    ["a row above comes to the top", 2, 200, 58],
    ["a row below comes to the bottom", 40, 200, 41 * 29 - 600],
    ["a row cut by the bottom edge shows whole", 27, 200, 212],
  ])("%s", (_, index, offset, expected) => {
    expect(offset_showing(index, 29, offset, 600)).toBe(expected);
  });
});
