import { ChangeSet } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { edits_of } from "./edits";

describe("edits_of", () => {
  it("gives one edit per changed range in positions of the old text, touching ranges joined", () => {
    const typed = ChangeSet.of([{ from: 2, insert: "ab" }, { from: 5, to: 7, insert: "" }, { from: 7, to: 8, insert: "x" }], 10);
    expect(edits_of(typed)).toEqual([
      { from: 2, to: 2, text: "ab" },
      { from: 5, to: 8, text: "x" },
    ]);
  });

  it("composes later typing behind earlier typing", () => {
    const first = ChangeSet.of({ from: 2, insert: "A" }, 10);
    const later = ChangeSet.of({ from: 9, insert: "B" }, 11);
    expect(edits_of(first.compose(later))).toEqual([
      { from: 2, to: 2, text: "A" },
      { from: 8, to: 8, text: "B" },
    ]);
  });

  it("gives no edit for text typed and deleted again", () => {
    const typed = ChangeSet.of({ from: 3, insert: "xy" }, 5);
    const deleted = ChangeSet.of({ from: 3, to: 5 }, 7);
    expect(edits_of(typed.compose(deleted))).toEqual([]);
  });
});
