import { describe, expect, it } from "vitest";
import type { Root } from "../client/records";
import { context_entries, menu_position } from "./context_menu";
import { type NameDialog, can_confirm, change_of, folder_label } from "./name_dialog";

const root = (id: string, path: string, managed: boolean, peer: boolean): Root => ({ id, path, managed, peer, online: true, warning: null, nodes: [] });
const ROOTS = [root("managed", "/home/me/Documents/Penwick/文稿箱", true, false), root("p1", "/home/me/Documents/Penwick/番外", false, true), root("m1", "/srv/旧稿/", false, false)];

describe("context menu entries", () => {
  const labels = (item: { root: string; rel: string }, folder: boolean) => context_entries(item, folder, ROOTS).map((entry) => entry.label[1]);
  it.each([
    ["the library root", { root: "managed", rel: "" }, true, ["New Manuscript", "New Subfolder"]],
    ["a peer root", { root: "p1", rel: "" }, true, ["New Manuscript", "New Subfolder", "Rename", "Remove from Sidebar"]],
    ["an added folder", { root: "m1", rel: "" }, true, ["New Manuscript", "New Subfolder", "Remove from Sidebar"]],
    ["a folder", { root: "managed", rel: "卷一" }, true, ["New Manuscript", "New Subfolder", "Rename", "Move to Trash"]],
    ["a document", { root: "managed", rel: "卷一/序章.md" }, false, ["Rename", "Move to Trash"]],
  ])("for %s", (_, item, folder, expected) => {
    expect(labels(item, folder)).toEqual(expected);
  });

  it("opens its dialogs with the names they start from", () => {
    const dialogs = (item: { root: string; rel: string }, folder: boolean) =>
      context_entries(item, folder, ROOTS).flatMap(({ action }) => (action.kind === "dialog" ? [action.dialog] : []));
    expect(dialogs({ root: "managed", rel: "卷一/序章.md" }, false).map((d) => [d.kind, d.text])).toEqual([
      ["rename", "序章.md"],
      ["remove", "序章.md"],
    ]);
    expect(dialogs({ root: "p1", rel: "" }, true)).toEqual([
      { kind: "folder", at: { root: "p1", rel: "" }, text: "" },
      { kind: "rename", at: { root: "p1", rel: "" }, text: "番外" },
      { kind: "unmount", at: { root: "p1", rel: "" }, text: "" },
    ]);
  });

  it.each([
    [100, 200, { left: 100, top: 200 }],
    [1270, 810, { left: 1100, top: 650 }],
    [-50, -1e9, { left: 4, top: 4 }],
    [1e12, 1e12, { left: 1100, top: 650 }],
  ])("places a menu asked for at %d, %d inside a 1280 × 820 window", (x, y, place) => {
    expect(menu_position(x, y, 1280, 820)).toEqual(place);
  });
});

describe("name dialog", () => {
  const at = { root: "managed", rel: "卷一" };
  it.each<[NameDialog, unknown]>([
    [{ kind: "remove", at, text: "卷一" }, { kind: "trash", at }],
    [{ kind: "unmount", at: { root: "m1", rel: "" }, text: "" }, { kind: "unmount", root: "m1" }],
    [{ kind: "folder", at: { root: "managed", rel: "" }, text: "番外 ", placement: "peer" }, { kind: "newPeer", name: "番外 " }],
    [{ kind: "folder", at, text: "草稿", placement: "inside" }, { kind: "newFolder", dir: at, name: "草稿" }],
    [{ kind: "folder", at, text: "草稿" }, { kind: "newFolder", dir: at, name: "草稿" }],
    [{ kind: "rename", at, text: "<b>卷二</b>" }, { kind: "rename", at, name: "<b>卷二</b>" }],
    [{ kind: "rename", at: { root: "p1", rel: "" }, text: "外传" }, { kind: "renamePeer", root: "p1", name: "外传" }],
    [{ kind: "reload", at, text: "" }, null],
  ])("submits %j as one change", (dialog, change) => {
    expect(change_of(dialog)).toEqual(change);
  });

  it("confirms a name only when it holds more than blanks", () => {
    expect(can_confirm({ kind: "folder", at, text: "   " })).toBe(false);
    expect(can_confirm({ kind: "rename", at, text: " a " })).toBe(true);
    expect(can_confirm({ kind: "remove", at, text: "" })).toBe(true);
  });

  it.each([
    [{ root: "managed", rel: "卷一/上" }, false, "卷一/上"],
    [{ root: "managed", rel: "" }, true, "Library"],
    [{ root: "m1", rel: "" }, false, "旧稿"],
  ])("names the folder %j", (item, en, label) => {
    expect(folder_label(item, { roots: ROOTS }, en)).toBe(label);
  });
});
