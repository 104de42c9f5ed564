import type { ChangesRecord } from "../client/records";
import { describe, expect, it } from "vitest";
import { shape, tree } from "../testing/outline_fixtures";
import { apply_changes, move_change } from "./adjust";
import { type Changes, changes_from_record, empty_changes } from "./changes";

const source = () => tree("root(A(A1,A2),B,C)");
const changes = (record: Partial<ChangesRecord>): Changes => changes_from_record({ labels: {}, parents: {}, order: {}, added: {}, ...record });

describe("apply_changes", () => {
  it.each([
    ["no changes", {}, "root(A(A1,A2),B,C)"],
    ["new labels, the root's too; one for a vanished id does nothing", { labels: { A: "甲", root: "书", Z: "无" } }, "书(甲(A1,A2),B,C)"],
    ["added branches follow the source nodes in key order", { added: { "note-2": "二", "note-1": "一" } }, "root(A(A1,A2),B,C,二,一)"],
    ["an added branch takes its new label; an added id the tree has adds nothing", { added: { "note-1": "新分支", A: "A again" }, labels: { "note-1": "灵感" } }, "root(A(A1,A2),B,C,灵感)"],
    ["a moved node stands by its source place among its new siblings", { parents: { C: "A", A1: "B" } }, "root(A(A2,C),B(A1))"],
    ["an added branch moved below a node", { added: { "note-1": "一" }, parents: { "note-1": "A2" } }, "root(A(A1,A2(一)),B,C)"],
    ["a move into the node's own subtree is skipped, the rest applies", { parents: { A: "A1", C: "B" } }, "root(A(A1,A2),B(C))"],
    ["moves naming vanished nodes or the root are skipped", { parents: { X: "B", A1: "Y", root: "A" } }, "root(A(A1,A2),B,C)"],
    ["hiding a node hides its subtree", { hidden: ["A"] }, "root(B,C)"],
    ["hiding an added branch removes it", { added: { "note-1": "一" }, hidden: ["note-1"] }, "root(A(A1,A2),B,C)"],
    ["order puts listed children first, others after in their order", { order: { root: ["C", "A", "Z"], A: ["A2"] } }, "root(C,A(A2,A1),B)"],
    ["order of a vanished node does nothing", { order: { Z: ["C", "A"] } }, "root(A(A1,A2),B,C)"],
  ])("%s", (_, record, expected) => {
    const input = source();
    expect(shape(apply_changes(input, changes(record)))).toBe(expected);
    expect(shape(input)).toBe("root(A(A1,A2),B,C)");
  });

  it.each([
    ['{"B":"root","A":"B"}', "root(B(A))"],
    ['{"A":"B","B":"root"}', "root(A,B)"],
  ])("applies the parents %s in their key order", (parents, expected) => {
    const read = changes_from_record(JSON.parse(`{"labels":{},"parents":${parents},"order":{},"added":{}}`));
    expect(read.hidden).toEqual([]);
    expect(shape(apply_changes(tree("root(A(B))"), read))).toBe(expected);
  });

  it("turns the node kind of an added branch into a note without source", () => {
    const adjusted = apply_changes(source(), changes({ added: { "note-1": "一" } }));
    expect(adjusted.children[3]).toMatchObject({ id: "note-1", kind: "note", source: null, children: [] });
  });
});

describe("move_change", () => {
  const start = changes({ parents: { C: "B" }, order: { A: ["A1", "A2"] } });
  const shown = () => apply_changes(source(), start);

  it.each([
    ["the root", "root", "A", undefined],
    ["a node onto itself", "A", "A", undefined],
    ["a node into its own subtree", "A", "A1", undefined],
    ["a node before itself", "A1", "A", "A1"],
    ["a node the tree lacks", "X", "A", undefined],
    ["into a parent the tree lacks", "A1", "X", undefined],
  ])("refuses to move %s and answers the same value", (_, id, parent, before) => {
    expect(move_change(shown(), start, id, parent, before)).toBe(start);
  });

  it.each([
    ["before a sibling in the same parent", "A2", "A", "A1", ["A2", "A1"], "root(A(A2,A1),B(C))"],
    ["to the end when before is absent", "A1", "B", undefined, ["C", "A1"], "root(A(A2),B(C,A1))"],
    ["to the end when before is no child of the target", "A1", "B", "A2", ["C", "A1"], "root(A(A2),B(C,A1))"],
    ["before a child of another parent", "A1", "B", "C", ["A1", "C"], "root(A(A2),B(A1,C))"],
  ])("moves %s, recording the parent and the target's whole order", (_, id, parent, before, order, expected) => {
    const moved = move_change(shown(), start, id, parent, before);
    expect(moved.parents.get(id)).toBe(parent);
    expect(moved.order.get(parent)).toEqual(order);
    expect(shape(apply_changes(source(), moved))).toBe(expected);
    expect([...start.parents]).toEqual([["C", "B"]]);
  });

  it("keeps the former parent's order and the other members", () => {
    const labelled = { ...start, labels: new Map([["A", "甲"]]) };
    const moved = move_change(apply_changes(source(), labelled), labelled, "A1", "B");
    expect(moved.order.get("A")).toEqual(["A1", "A2"]);
    expect(moved.labels).toBe(labelled.labels);
  });

  it("keeps a key's place when it is set again", () => {
    const once = move_change(source(), empty_changes(), "A1", "B");
    const twice = move_change(apply_changes(source(), once), once, "C", "A");
    const again = move_change(apply_changes(source(), twice), twice, "A1", "C");
    expect([...again.parents]).toEqual([["A1", "C"], ["C", "A"]]);
  });
});
