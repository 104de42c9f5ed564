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
import { real_editor } from "../testing/real_editor";
import { type RootFixture, started } from "../testing/root_fixture";
import { tidy_text } from "../tidy/tidy_text";
import { apply_tidy, folder_members, folder_tidy } from "./tidy_apply";

let editor: ManuscriptEditor | null = null;
afterEach(() => {
  if (editor) composition_views.delete(editor.view);
  editor?.destroy();
  editor = null;
});

/** A started root whose open editor object is a real editor over `text`. */
async function with_editor(text: string): Promise<RootFixture & { editor: ManuscriptEditor }> {
  const fixture = await started();
  editor = real_editor(text);
  fixture.controller.session = editor;
  fixture.controller.doc = editor.at;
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
  const chapters = [{ at: { root: "managed", rel: "第一章.md" }, revision: "r1", edits: [{ from: 3, to: 4, text: "1" }] }];

  it("freezes, saves, keeps the caret, writes, reopens from disk and refreshes the tree, then lets go", async () => {
    const { editor, commands, controller, editors } = await with_editor("## 第一章");
    editor.view.dispatch({ changes: { from: 6, insert: "\n" } });
    const keep_caret = vi.spyOn(editor, "persistPosition");
    commands.on("tidy_folder", () => {
      expect([editor.frozen, editor.isDirty, keep_caret.mock.calls.length]).toEqual([true, false, 1]);
      return null;
    });
    commands.on("read_document", () => document_bytes("## 第1章\n"));
    commands.on("workspace", () => library_tree("第一章.md", "新.md"));
    const calls_before = commands.calls.length;

    await folder_tidy(controller, commands.call).apply(editor, editor.view.state.doc, chapters);
    const names = commands.calls.slice(calls_before).map((call) => call.name);
    expect(names).toEqual(["tidy_folder", "read_document", "read_typesetting", "workspace"]);
    expect(commands.named("tidy_folder")[0]).toEqual({ folder: { root: "managed", rel: "" }, chapters });
    expect(controller.session).toBe(editors[editors.length - 1]);
    expect((controller.session as FakeEditor).options.text).toBe("## 第1章\n");
    expect(controller.tree.roots[0].nodes.map((node) => node.rel)).toEqual(["第一章.md", "新.md"]);
    expect(editor.frozen).toBe(true);
  });

  it("fails with CONFLICT, writing nothing, when the text changed since the preview; the queue reports it too", async () => {
    const { editor, commands, controller } = await with_editor("## 第一章");
    const previewed = editor.view.state.doc;
    editor.view.dispatch({ changes: { from: 0, insert: "字" } });
    await expect(folder_tidy(controller, commands.call).apply(editor, previewed, chapters)).rejects.toThrow("CONFLICT");
    await settled(controller);
    expect(commands.named("tidy_folder")).toEqual([]);
    expect(controller.error).toBe("CONFLICT");
  });

  it("unfreezes the editor that stays open when the command fails", async () => {
    const { editor, commands, controller } = await with_editor("## 第一章");
    commands.fail("tidy_folder", "RECOVERY_REQUIRED");
    await expect(folder_tidy(controller, commands.call).apply(editor, editor.view.state.doc, chapters)).rejects.toThrow("RECOVERY_REQUIRED");
    expect(editor.frozen).toBe(false);
    expect(commands.named("read_document")).toHaveLength(1);
  });
});
