import { ChangeSet, Text } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import type { StyleKind, Styles } from "../client/records";
import { bands_in_range, line_band_style, map_styles, set_band_value, style_range, widest_band } from "./bands";

const band = (from: number, to: number, value: number) => ({ from, to, value });

describe("set_band_value", () => {
  it.each<[string, Styles, StyleKind, number, number, number | null, Styles]>([
    ["cuts a band around a new value", { size: [band(0, 20, 18)] }, "size", 5, 10, 20, { size: [band(0, 5, 18), band(5, 10, 20), band(10, 20, 18)] }],
    ["clears without joining across the gap", { size: [band(0, 5, 18), band(5, 10, 20), band(10, 20, 18)] }, "size", 5, 10, null, { size: [band(0, 5, 18), band(10, 20, 18)] }],
    ["joins an adjacent band of the same value", { size: [band(0, 5, 24)] }, "size", 5, 9, 24, { size: [band(0, 9, 24)] }],
    ["replaces the covered parts of several bands", { gap: [band(0, 4, 8), band(6, 12, 16)] }, "gap", 2, 8, 4, { gap: [band(0, 2, 8), band(2, 8, 4), band(8, 12, 16)] }],
    ["drops a kind whose only band is cleared", { size: [band(3, 6, 20)], align: [band(0, 9, 1)] }, "size", 0, 10, null, { align: [band(0, 9, 1)] }],
    ["gives an empty object when the last band goes", { indent: [band(0, 4, 2)] }, "indent", 0, 4, null, {}],
    ["leaves the bands for an empty range", { size: [band(0, 4, 20)] }, "size", 4, 4, 30, { size: [band(0, 4, 20)] }],
  ])("%s", (_, styles, kind, from, to, value, expected) => {
    const before = structuredClone(styles);
    expect(set_band_value(styles, kind, from, to, value)).toEqual(expected);
    expect(styles).toEqual(before);
  });
});

describe("map_styles", () => {
  const styles: Styles = { size: [band(4, 8, 20)], leading: [band(4, 8, 2)] };
  const insert = (at: number, text: string) => ChangeSet.of({ from: at, insert: text }, 12);
  const remove = (from: number, to: number) => ChangeSet.of({ from, to }, 12);

  it.each<[string, ChangeSet, Styles]>([
    ["typing at a band's start stays outside a size band and joins a line band", insert(4, "ab"), { size: [band(6, 10, 20)], leading: [band(4, 10, 2)] }],
    ["typing at a band's end stays outside", insert(8, "ab"), { size: [band(4, 8, 20)], leading: [band(4, 8, 2)] }],
    ["typing inside grows the band", insert(6, "ab"), { size: [band(4, 10, 20)], leading: [band(4, 10, 2)] }],
    ["deleting across an edge shortens the band", remove(2, 6), { size: [band(2, 4, 20)], leading: [band(2, 4, 2)] }],
    ["deleting all the text of a band removes it", remove(3, 9), {}],
  ])("%s", (_, change, expected) => {
    expect(map_styles(styles, change)).toEqual(expected);
  });

  it("keeps the same object when nothing changed or there are no bands", () => {
    expect(map_styles(styles, ChangeSet.empty(12))).toBe(styles);
    const none: Styles = {};
    expect(map_styles(none, insert(0, "x"))).toBe(none);
  });
});

describe("band lookups", () => {
  const bands = [band(0, 3, 1), band(3, 6, 2), band(8, 12, 3)];

  it.each([
    [0, 3, [0]],
    [2, 4, [0, 1]],
    [6, 8, []],
    [5, 9, [1, 2]],
    [12, 20, []],
  ])("finds the bands overlapping %i..%i", (from, to, indexes) => {
    expect(bands_in_range(bands, from, to)).toEqual(indexes.map((i) => bands[i]));
  });

  it("takes whole lines for line kinds and the selection itself for size", () => {
    const doc = Text.of(["line one", "line two", "line three", "line four", "line five"]);
    const middle_of_2 = doc.line(2).from + 3;
    const start_of_5 = doc.line(5).from;
    expect(style_range(doc, "leading", middle_of_2, start_of_5)).toEqual({ from: doc.line(2).from, to: doc.line(4).to + 1 });
    expect(style_range(doc, "size", start_of_5, middle_of_2)).toEqual({ from: middle_of_2, to: start_of_5 });
    expect(style_range(doc, "align", 5, 5)).toEqual({ from: 5, to: 5 });
    expect(style_range(doc, "gap", doc.line(5).from, doc.length)).toEqual({ from: doc.line(5).from, to: doc.length });
  });

  it("styles a line from the first band of each kind, including its line break", () => {
    const styles: Styles = {
      size: [band(0, 4, 30)],
      leading: [band(0, 5, 1.5), band(5, 9, 2.5)],
      width: [band(10, 12, 600)],
      align: [band(4, 5, 1)],
    };
    expect(line_band_style(styles, 0, 4)).toBe("line-height:1.5;text-align:center");
    expect(line_band_style(styles, 10, 14)).toBe("max-width:min(100%,600px);margin-inline:auto");
    expect(line_band_style(styles, 20, 24)).toBe("");
    expect(widest_band({ width: [band(0, 1, 600), band(2, 3, 900)] })).toBe(900);
    expect(widest_band({})).toBeNull();
  });
});
