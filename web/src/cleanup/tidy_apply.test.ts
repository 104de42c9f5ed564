// @vitest-environment jsdom
import { undo } from "@codemirror/commands";
import { StateEffect, Transaction } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ManuscriptEditor } from "../editor/manuscript_editor";
import { is_reading, set_frozen } from "../editor/editor_view";
import { composition_views } from "../editor/view_modes";
import { FakeEditor } from "../testing/fake_editor";
import { document_bytes, library_tree, settled } from "../testing/controller_fixture";
import { editor_commands, real_editor } from "../testing/real_editor";
import { type RootFixture, started } from "../testing/root_fixture";
import { tidy_text } from "../tidy/tidy_text";
import { apply_tidy, folder_members, folder_tidy } from "./tidy_apply";

let editor: ManuscriptEditor | null = null;
afterEach(() => {
  if (editor) composition_views.delete(editor.view);
  editor?.destroy();
  editor = null;
});

/** A started root whose open editor object is a real editor over `text`, saving through `saves`, in a library of two chapters; a folder plan is written without ado. */
async function with_editor(text: string, saves = editor_commands()): Promise<RootFixture & { editor: ManuscriptEditor }> {
  const fixture = await started();
  editor = real_editor(text, {}, saves);
  fixture.controller.session = editor;
  fixture.controller.doc = editor.at;
  fixture.commands.on("tidy_folder", () => null).on("workspace", () => library_tree("第一章.md", "第二章.md"));
  return { ...fixture, editor };
}

function user_events(view: EditorView): (string | undefined)[] {
  const seen: (string | undefined)[] = [];
  const listener = EditorView.updateListener.of((update) => {
    for (const transaction of update.transactions) if (transaction.docChanged) seen.push(transaction.annotation(Transaction.userEvent));
  });
  view.dispatch({ effects: StateEffect.appendConfig.of(listener) });
  return seen;
}

describe("applying a preview to the open text", () => {
  it("makes one undo step marked as formatting, switches to editing and focuses on the next frame", async () => {
    const { root, editor, run_frames } = await with_editor('他说"走"。\n');
    await root.set_mode("md");
    const seen = user_events(editor.view);
    editor.view.dispatch({ changes: { from: 0, insert: "甲" }, userEvent: "input.type" });
    const previewed = editor.view.state.doc;

    expect(apply_tidy(editor, previewed, tidy_text(previewed.toString(), "corner", 1), root)).toBe(true);
    expect([editor.text(), root.state.mode, is_reading(editor.view), seen]).toEqual(["甲他说「走」。\n", "edit", false, ["input.type", "input.format"]]);
    run_frames();
    expect(document.activeElement).toBe(editor.view.contentDOM);
    undo(editor.view);
    expect(editor.text()).toBe('甲他说"走"。\n');
  });

  it.each([
    ["edited since the preview", (e: ManuscriptEditor) => e.view.dispatch({ changes: { from: 0, insert: "字" } })],
    ["frozen", (e: ManuscriptEditor) => e.freeze(true)],
    ["composing", (e: ManuscriptEditor) => composition_views.add(e.view)],
    ["no longer open", (_e: ManuscriptEditor, fixture: RootFixture) => (fixture.controller.session = null)],
  ])("refuses an editor %s and changes nothing", async (_, spoil) => {
    const fixture = await with_editor('"a"');
    const { root, editor } = fixture;
    const previewed = editor.view.state.doc;
    const result = tidy_text(previewed.toString(), "curly", 1);
    spoil(editor, fixture);
    const before = editor.text();
    expect(apply_tidy(editor, previewed, result, root)).toBe(false);
    expect(editor.text()).toBe(before);
  });

  it("refuses a read-only editor and puts its reading view back", async () => {
    const { root, editor } = await with_editor('"a"');
    await root.set_mode("md");
    set_frozen(editor.view, true);
    const previewed = editor.view.state.doc;
    expect(apply_tidy(editor, previewed, tidy_text('"a"', "curly", 1), root)).toBe(false);
    expect([editor.text(), root.state.mode, is_reading(editor.view)]).toEqual(['"a"', "md", true]);
  });
});

describe("the members of a folder renumbering", () => {
  const tree = library_tree("卷一/", "卷一/b.md", "卷一/甲/", "卷一/甲/a.md", "卷一b.md", "卷二/", "卷二/c.md", "d.md");
  it.each([
    ["卷一/b.md", ["卷一/b.md", "卷一/甲/a.md"]],
    ["卷一/甲/a.md", ["卷一/甲/a.md"]],
    ["d.md", ["卷一/b.md", "卷一/甲/a.md", "卷一b.md", "卷二/c.md", "d.md"]],
  ])("around %s, in tree order", (rel, members) => {
    expect(folder_members(tree, { root: "managed", rel })).toEqual(members.map((member) => ({ root: "managed", rel: member })));
  });

  it("are none without an open document", () => {
    expect(folder_members(tree, null)).toEqual([]);
  });
});

describe("applying a folder renumbering", () => {
  const own = { at: { root: "managed", rel: "第一章.md" }, revision: "rev1", edits: [{ from: 4, to: 5, text: "1" }] };
  const other = { at: { root: "managed", rel: "第二章.md" }, revision: "r2", edits: [{ from: 4, to: 5, text: "2" }] };
  const written = "0".repeat(64);

  it("writes frozen, takes the open manuscript's part in as one undo step at the written revision, keeps the editor and focuses it", async () => {
    const saves = editor_commands();
    const { editor, commands, controller } = await with_editor("## 第一章\n山高。删去", saves);
    editor.view.dispatch({ changes: { from: 10, to: 12 }, userEvent: "delete.backward" });
    const keep_caret = vi.spyOn(editor, "persistPosition");
    commands.on("tidy_folder", () => {
      expect([editor.frozen, editor.isDirty, keep_caret.mock.calls.length]).toEqual([true, false, 1]);
      return null;
    });
    commands.on("read_document", () => document_bytes("## 第1章\n山高。"));
    const calls_before = commands.calls.length;

    await folder_tidy(controller, commands.call).apply(editor, editor.view.state.doc, [own, other]);
    const names = commands.calls.slice(calls_before).map((call) => call.name);
    expect(names).toEqual(["tidy_folder", "read_document", "read_typesetting", "workspace"]);
    expect(commands.named("tidy_folder")[0]).toEqual({ folder: { root: "managed", rel: "" }, chapters: [own, other] });
    expect(controller.tree.roots[0].nodes.map((node) => node.rel)).toEqual(["第一章.md", "第二章.md"]);
    expect(controller.session).toBe(editor);
    expect([editor.text(), editor.revision, editor.isDirty, editor.frozen]).toEqual(["## 第1章\n山高。", written, false, false]);
    expect(document.activeElement).toBe(editor.view.contentDOM);
    undo(editor.view);
    expect(editor.text()).toBe("## 第一章\n山高。");
    undo(editor.view);
    expect(editor.text()).toBe("## 第一章\n山高。删去");
    await editor.flush();
    expect(saves.named("save_document").map((call) => call.revision)).toEqual(["rev0", written]);
  });

  it("reads the manuscript anew from disk, and focuses it, when the disk holds other text than the edits give", async () => {
    const { editor, commands, controller, editors } = await with_editor("## 第一章\n");
    commands.on("read_document", () => document_bytes("## 第1章\n别处写的"));
    await folder_tidy(controller, commands.call).apply(editor, editor.view.state.doc, [own]);
    const reopened = controller.session as FakeEditor;
    expect(reopened).toBe(editors[editors.length - 1]);
    expect(reopened.options.text).toBe("## 第1章\n别处写的");
    expect(reopened.log).toContainEqual(["focus"]);
  });

  it.each([
    ["when its manuscript has no edits in the plan", [other], () => undefined, "", ["tidy_folder", "workspace"]],
    ["when the text changed since the preview, failing with CONFLICT", [own], (editor: ManuscriptEditor) => editor.view.dispatch({ changes: { from: 0, insert: "字" } }), "CONFLICT", []],
    ["when the command fails", [own], () => undefined, "RECOVERY_REQUIRED", ["tidy_folder"]],
  ])("keeps the open editor as it is, unfrozen and focused, %s", async (_, chapters, spoil, failure, names) => {
    const { editor, commands, controller } = await with_editor("## 第一章\n");
    const previewed = editor.view.state.doc;
    spoil(editor);
    if (failure === "RECOVERY_REQUIRED") commands.fail("tidy_folder", failure);
    const text = editor.text();
    const calls_before = commands.calls.length;
    const applied = folder_tidy(controller, commands.call).apply(editor, previewed, chapters);
    if (failure) await expect(applied).rejects.toThrow(failure);
    else await applied;
    await settled(controller);
    expect(commands.calls.slice(calls_before).map((call) => call.name)).toEqual(names);
    expect(controller.error).toBe(failure);
    expect([controller.session, editor.text(), editor.frozen]).toEqual([editor, text, false]);
    expect(document.activeElement).toBe(editor.view.contentDOM);
  });
});
