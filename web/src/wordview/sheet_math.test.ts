import { describe, expect, it } from "vitest";
import { MemoryStore } from "../testing/memory_store";
import { A4, batch_of, page_at, scale_of, sheets_of, typed_page, zoom_percent, zoom_step } from "./sheet_math";
import { read_word_display, read_word_zoom } from "./word_prefs";

const PAPER = { width: 11906 / 15, height: 16838 / 15 };

describe("page_at", () => {
  it.each([
    [[], 5, 0],
    [[0], 5, 0],
    [[0, 10, 20], 10, 1],
    [[0, 10, 20], 19, 1],
    [[0, 10, 20], 99, 2],
    [[0, 10, 10, 20], 10, 2],
    [[3, 5], 1, 0],
  ])("%j at %d is %d", (list, value, index) => {
    expect(page_at(list, value)).toBe(index);
  });
});

describe("scale and zoom", () => {
  it("fits an A4 page to a 1,000-pixel stage at 122 %, and one step in gives 130 %", () => {
    const scale = scale_of("width", { width: 1000, height: 700 }, PAPER);
    expect(zoom_percent(scale)).toBe("122%");
    expect(zoom_step(scale, 1)).toBe(1.3);
    expect(zoom_step(scale, -1)).toBe(1.1);
  });

  it.each([
    ["page", { width: 1000, height: 600 }, (600 - 32) / PAPER.height],
    ["width", { width: 5000, height: 600 }, 2],
    ["width", { width: 10, height: 10 }, 0.06],
    ["page", { width: 10, height: 10 }, 0.06],
    [0.5, { width: 10, height: 10 }, 0.5],
  ] as const)("%j on %j", (setting, stage, scale) => {
    expect(scale_of(setting, stage, PAPER)).toBeCloseTo(scale, 9);
  });

  it.each([
    [0.25, -1, 0.25],
    [0.3, -1, 0.25],
    [1.96, 1, 2],
    [2, 1, 2],
  ] as const)("a step from %d by %d stays within the bounds: %d", (scale, direction, zoom) => {
    expect(zoom_step(scale, direction)).toBe(zoom);
  });
});

describe("sheets", () => {
  const flow = [0, 1000, 1500, 2600];

  it("lays paged sheets at a fixed pitch and continuous ones by their flow", () => {
    const paged = sheets_of("paged", 0.5, A4, flow, 3);
    expect([paged.top(2), paged.page_height(2), paged.page_at_offset(paged.top(2) + 1)]).toEqual([2 * (561.5 + 16), 561.5, 2]);
    const continuous = sheets_of("continuous", 0.5, A4, flow, 3);
    expect([continuous.top(1), continuous.page_height(1), continuous.page_at_offset(700), continuous.page_at_offset(99999)]).toEqual([
      500, 250, 1, 2,
    ]);
    expect(continuous.page_at_offset(-40)).toBe(0);
  });

  it.each([
    // current page, stage height, pages -> batch
    [0, 800, 40, { first: 0, size: 3 }],
    [5, 800, 40, { first: 4, size: 4 }],
    [5, 100000, 40, { first: 4, size: 16 }],
    [39, 800, 40, { first: 38, size: 2 }],
    [0, 800, 1, { first: 0, size: 1 }],
  ])("page %d on a %d-pixel stage of %d pages", (current, stage, count, batch) => {
    expect(batch_of(sheets_of("paged", 1, A4, null, count), current, stage)).toEqual(batch);
  });
});

describe("typed pages", () => {
  it.each([
    ["", null],
    ["abc", null],
    ["3.5", null],
    [" 7", null],
    ["0", -1],
    ["12", 11],
  ])("%j", (text, page) => {
    expect(typed_page(text)).toBe(page);
  });
});

describe("stored choices", () => {
  it.each([
    [undefined, "width"],
    ['"page"', "page"],
    ['"width"', "width"],
    ["0.25", 0.25],
    ["2", 2],
    ["3", "width"],
    ["0.1", "width"],
    ['"big"', "width"],
    ["{not json", "width"],
  ])("wordZoom %s opens with %j", (stored, zoom) => {
    const store = new MemoryStore();
    if (stored !== undefined) store.setItem("penwick11.wordZoom", stored);
    expect(read_word_zoom(store)).toBe(zoom);
  });

  it.each([
    ['"continuous"', "continuous"],
    ['"paged"', "paged"],
    ['"sideways"', "paged"],
    ["{", "paged"],
  ])("wordDisplay %s opens %s", (stored, display) => {
    const store = new MemoryStore();
    store.setItem("penwick11.wordDisplay", stored);
    expect(read_word_display(store)).toBe(display);
  });
});
