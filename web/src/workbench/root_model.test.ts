import { describe, expect, it, vi } from "vitest";
import type { Item } from "../client/records";
import { DEFAULT_PREFS } from "../client/prefs";
import { library_tree, outcome_of, settled } from "../testing/controller_fixture";
import { MemoryStore } from "../testing/memory_store";
import { type RootFixture, started } from "../testing/root_fixture";
import { handle_menu } from "./menu_ids";

const LETTER: Item = { root: "managed", rel: "写给用户的一封信.md" };
const VOLUME: Item = { root: "managed", rel: "卷一" };

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));
const editor = (h: RootFixture) => h.editors[h.editors.length - 1];

describe("menu ids", () => {
  it.each([
    ["the library root", { root: "managed", rel: "" }, "peer"],
    ["another folder", VOLUME, "inside"],
  ])("'folder' in %s proposes a folder %s", async (_, dir, placement) => {
    const h = await started();
    h.controller.setDirectory(dir);
    handle_menu(h.root, "folder");
    expect(h.root.state.nameDialog).toEqual({ kind: "folder", at: dir, text: "", placement });
    expect(h.root.derived.leftShown).toBe(true);
  });

  it("exports the open document, the current folder, nothing without a document, and one export at a time", async () => {
    const h = await started({ open: false });
    handle_menu(h.root, "export-doc");
    expect(h.commands.named("export_text")).toEqual([]);
    h.controller.setDirectory(VOLUME);
    h.commands.hold("export_text");
    handle_menu(h.root, "folder-md");
    handle_menu(h.root, "folder-txt");
    await tick();
    expect(h.root.state.exportBusy).toBe(true);
    h.commands.release("export_text", () => true);
    await tick();
    const layout = { size: 19, leading: 1.85, gap: 0, width: 720, indent: 0, align: "left" };
    expect(h.commands.named("export_text")).toEqual([{ at: VOLUME, format: "md", en: false, layout }]);
    expect(h.root.state.exportBusy).toBe(false);
  });

  it("ignores ids it does not know, the disabled entries among them", async () => {
    const h = await started();
    const before = [h.root.state, h.commands.calls.length];
    for (const id of ["lock", "history", "folder-png", "export-docx", "import-", "toString", "about"]) handle_menu(h.root, id);
    await settled(h.controller);
    expect([h.root.state, h.commands.calls.length]).toEqual(before);
  });

  it("opens only the pages whose views exist", async () => {
    const h = await started();
    handle_menu(h.root, "settings");
    await tick();
    expect(h.root.state.page).toBeNull();
    h.views.add("settings").add("trash");
    handle_menu(h.root, "trash");
    await tick();
    expect([h.root.state.page, h.root.state.materials]).toEqual([null, "trash"]);
    h.root.open_name_dialog({ kind: "rename", at: LETTER, text: "x" });
    handle_menu(h.root, "settings");
    await tick();
    expect([h.root.state.page, h.root.state.materials, h.root.state.nameDialog]).toEqual(["settings", null, null]);
    expect(h.root.derived.writingView).toBe(false);
  });

  it("imports into the current folder between two flushes and opens what came in, holding nothing while the files are read", async () => {
    const h = await started();
    h.controller.setDirectory(VOLUME);
    const imported = outcome_of({ root: "managed", rel: "卷一/导入.md" }, library_tree("写给用户的一封信.md", "卷一/", "卷一/导入.md"));
    h.commands.hold("import_files");
    handle_menu(h.root, "import-pdf");
    await vi.waitFor(() => expect(h.commands.named("import_files")).toEqual([{ dir: VOLUME, format: "pdf", en: false }]));
    // What is typed while the files are read goes into the open manuscript and is saved by the second flush.
    expect(h.input.open).toBe(0);
    h.commands.release("import_files", () => imported);
    await settled(h.controller);
    expect(h.editors[0].log.filter(([name]) => name === "flush").length).toBe(2);
    expect(h.controller.doc).toEqual({ root: "managed", rel: "卷一/导入.md" });
  });

  it("changes nothing when the folder dialog is cancelled", async () => {
    const h = await started();
    handle_menu(h.root, "mount");
    await settled(h.controller);
    expect(h.commands.named("pick_folder")).toEqual([{ action: "mount", en: false }]);
    expect([h.controller.doc, h.controller.error]).toEqual([LETTER, ""]);
  });

  it("switches the language: stored, the text area relabelled, the native menu told", async () => {
    const h = await started();
    handle_menu(h.root, "en");
    handle_menu(h.root, "night");
    await settled(h.controller);
    expect(JSON.parse(h.store.getItem("penwick11.prefs") ?? "{}")).toMatchObject({ en: true, dark: true });
    expect(editor(h).log).toContainEqual(["label", "Manuscript"]);
    expect(h.commands.named("appearance").slice(-2)).toEqual([
      { en: true, dark: false, focus: false, doc: true, folder: true },
      { en: true, dark: true, focus: false, doc: true, folder: true },
    ]);
    expect(h.page_log.at(-1)).toEqual(["switches", true, true]);
    const sent = h.commands.named("appearance").length;
    h.commands.fail("appearance", "receiving on a closed channel");
    handle_menu(h.root, "focus");
    handle_menu(h.root, "focus");
    await tick();
    expect([h.controller.error, h.commands.named("appearance").length - sent]).toEqual(["receiving on a closed channel", 2]);
  });

  it("shows a failing window action in the banner", async () => {
    const h = await started();
    h.commands.fail("window_action", "WINDOW");
    handle_menu(h.root, "fit");
    await tick();
    expect([h.commands.named("window_action"), h.controller.error]).toEqual([[{ action: "fit" }], "WINDOW"]);
  });
});

describe("quitting from the menu", () => {
  it("saves an edit that arrives during the first flush before the window closes", async () => {
    const h = await started();
    const open = editor(h);
    const saved: string[] = [];
    const pending = ["typed"];
    open.flush = async () => {
      const batch = pending.splice(0);
      if (saved.length === 0) pending.push("typed during the save");
      saved.push(...batch);
    };
    handle_menu(h.root, "quit");
    await settled(h.controller);
    expect(saved).toEqual(["typed", "typed during the save"]);
    expect(open.log.slice(-2)).toEqual([["freeze", true], ["persistPosition"]]);
    expect(h.commands.named("window_action")).toEqual([{ action: "close" }]);
  });

  it("keeps the window open and the document editable when saving fails", async () => {
    const h = await started();
    editor(h).flush_failure = "READ_ONLY";
    handle_menu(h.root, "quit");
    await settled(h.controller);
    expect([h.commands.named("window_action"), h.controller.error, editor(h).frozen]).toEqual([[], "READ_ONLY", false]);
  });
});

describe("modes", () => {
  it("saves before the preview and stays in the mode when saving fails", async () => {
    const h = await started();
    await h.root.set_mode("md");
    expect([h.root.state.mode, editor(h).log.slice(-2)]).toEqual(["md", [["flush"], ["preview", true]]]);
    editor(h).flush_failure = "CONFLICT";
    await h.root.set_mode("edit");
    h.run_frames();
    expect([h.root.state.mode, editor(h).log.slice(-2)]).toEqual(["edit", [["preview", false], ["focus"]]]);
    await h.root.set_mode("md");
    expect([h.root.state.mode, h.controller.error]).toEqual(["edit", "CONFLICT"]);
  });

  it("drops a mode switch overtaken by a later one, and the Word view until it exists; holds what is typed until each ends", async () => {
    const h = await started();
    let finish = () => undefined as void;
    editor(h).flush = () => new Promise<void>((resolve) => (finish = resolve));
    const late = h.root.set_mode("md");
    await h.root.set_mode("edit");
    expect(h.input.open).toBe(1);
    finish();
    await late;
    expect([h.root.state.mode, h.input.open]).toEqual(["edit", 0]);
    await h.root.set_mode("word");
    expect(h.root.state.mode).toBe("edit");
  });

  it("leaves the Word view for the editor at a position, and sends heading jumps to the view it shows", async () => {
    const h = await started();
    h.views.add("word");
    await h.root.set_mode("word");
    h.root.jump_to_heading(42);
    expect(h.root.state.wordTarget).toEqual({ at: h.controller.doc, from: 42 });
    h.root.edit_at(17);
    h.run_frames();
    expect([h.root.state.mode, h.root.state.wordTarget, editor(h).log.slice(-2)]).toEqual(["edit", null, [["preview", false], ["jump", 17]]]);
    h.root.jump_to_heading(5);
    h.run_frames();
    expect([h.root.state.wordTarget, editor(h).log.at(-1)]).toEqual([null, ["jump", 5]]);
  });

  it("starts a new document in edit mode after closing the page and the name dialog", async () => {
    const h = await started();
    h.views.add("guide");
    h.root.open_page("guide");
    await h.root.set_mode("md");
    h.root.new_document();
    await settled(h.controller);
    expect([h.root.state.page, h.root.state.mode]).toEqual([null, "edit"]);
    expect(h.commands.named("mutate").at(-1)).toEqual({ op: { kind: "newDocument", dir: { root: "managed", rel: "" }, en: false } });
  });
});

describe("keys and undo", () => {
  it("saves on Ctrl+S, also with nothing open, and takes Escape only to close the context menu", async () => {
    const h = await started({ open: false });
    expect(h.root.on_key({ key: "S", ctrlKey: true, metaKey: false })).toBe(true);
    await settled(h.controller);
    expect(h.controller.error).toBe("");
    h.root.open_context_menu({ item: VOLUME, folder: true, x: 1, y: 2 });
    expect(h.root.on_key({ key: "Escape", ctrlKey: false, metaKey: false })).toBe(true);
    expect(h.root.state.contextMenu).toBeNull();
    expect(h.root.on_key({ key: "Escape", ctrlKey: false, metaKey: false })).toBe(false);
  });

  it.each([
    ["the editable editor", true, false, "edit", [["undo"]], []],
    ["the editor in preview", true, false, "md", [], []],
    ["a text field", false, true, "edit", [], [["field", "undo"]]],
    ["nowhere editable", false, false, "edit", [], []],
  ] as const)("routes undo with the focus in %s", async (_, in_editor, in_field, mode, editor_steps, field_steps) => {
    const h = await started();
    await h.root.set_mode(mode);
    editor(h).focused = in_editor;
    if (in_field) h.page_log.push(["field focused"]);
    const before = editor(h).log.length;
    handle_menu(h.root, "undo");
    await tick();
    expect(editor(h).log.slice(before)).toEqual(editor_steps);
    expect(h.page_log.filter(([entry]) => entry === "field")).toEqual(field_steps);
  });

  it("ignores undo and redo while a switch holds what is typed", async () => {
    const h = await started();
    editor(h).focused = true;
    const held = h.controller.hold_input();
    const before = editor(h).log.length;
    handle_menu(h.root, "undo");
    handle_menu(h.root, "redo");
    held.end();
    handle_menu(h.root, "redo");
    expect(editor(h).log.slice(before)).toEqual([["redo"]]);
  });
});

describe("name dialog", () => {
  it("sends one change per submit, the name as typed, and closes first", async () => {
    const h = await started();
    h.root.open_name_dialog({ kind: "folder", at: VOLUME, text: "" });
    h.root.submit_name_dialog();
    h.root.edit_name_dialog({ text: "第二卷 " });
    h.root.submit_name_dialog();
    h.root.submit_name_dialog();
    await settled(h.controller);
    expect(h.root.state.nameDialog).toBeNull();
    expect(h.commands.named("mutate").slice(1)).toEqual([{ op: { kind: "newFolder", dir: VOLUME, name: "第二卷 " } }]);
  });

  it("reloads the open document from disk, dropping its edits, and clears the banner", async () => {
    const h = await started();
    const old = editor(h);
    old.dirty = true;
    h.controller.setError("CONFLICT");
    h.root.open_name_dialog({ kind: "reload", at: LETTER, text: "" });
    h.root.submit_name_dialog();
    await settled(h.controller);
    expect([old.log.filter(([name]) => name === "flush"), h.editors.length, h.controller.error]).toEqual([[], 2, ""]);
  });
});

describe("the export sheet", () => {
  it("stays open while its export runs and shows a failure inside itself", async () => {
    const h = await started();
    h.root.open_export_dialog();
    h.commands.hold("export_text");
    const running = h.root.run_export(LETTER, "pdf");
    await tick();
    h.root.close_export_dialog();
    expect(h.root.state.exportDialog).not.toBeNull();
    h.commands.release("export_text", () => {
      throw new Error("Use Print to PDF on this platform");
    });
    await running;
    expect([h.root.state.exportMessage, h.controller.error]).toEqual(["Use Print to PDF on this platform", ""]);
    h.root.close_export_dialog();
    expect(h.root.state.exportDialog).toBeNull();
  });

  it("sends an export's failure to the banner when no sheet is open, and keeps the sheet open when the dialog was cancelled", async () => {
    const h = await started();
    h.commands.fail("export_text", "EMPTY_FOLDER");
    await h.root.run_export(VOLUME, "doc");
    expect(h.controller.error).toBe("EMPTY_FOLDER");
    h.commands.on("export_text", () => false);
    h.root.open_export_dialog();
    await h.root.run_export(LETTER, "doc");
    expect(h.root.state.exportDialog).toEqual({ document: LETTER, folder: { root: "managed", rel: "" } });
  });
});

describe("navigation", () => {
  it("lets the leave guard hold a navigation, and a later one cancel a closed page's focus", async () => {
    const h = await started();
    h.views.add("atlas");
    const held: (() => void)[] = [];
    h.root.leaveGuard = (step) => held.push(step);
    h.root.open_page("atlas");
    await tick();
    expect(h.root.state.page).toBeNull();
    held[0]();
    expect([h.root.state.page, h.root.state.atlasStart]).toEqual(["atlas", "outline"]);
    h.root.leaveGuard = null;
    h.root.close_page();
    h.root.choose(VOLUME, true);
    await tick();
    const before = editor(h).log.length;
    h.run_frames();
    expect(editor(h).log.slice(before)).toEqual([]);
    expect(h.root.state.listForced).toBe(true);
  });

  it("gives the editor back its focus after a closed page only once the typing held for a switch has gone in", async () => {
    const h = await started();
    const switching = h.input.hold();
    h.root.close_page();
    const before = editor(h).log.length;
    h.run_frames();
    expect(editor(h).log.slice(before)).toEqual([["measure"]]);
    switching.end();
    expect(editor(h).log.slice(before)).toEqual([["measure"], ["focus"]]);
  });

  it("holds what is typed from when a step runs, and nothing while the guard keeps it back", async () => {
    const h = await started();
    h.views.add("atlas").add("settings");
    h.root.open_page("settings");
    expect([h.root.state.page, h.input.begun, h.input.open]).toEqual(["settings", 1, 0]);
    let pending: (() => void) | null = null;
    h.root.leaveGuard = (step) => (pending = step);
    h.root.open_page("atlas");
    // A later navigation while the guard still keeps the first one: the guard keeps only the last.
    h.root.choose(VOLUME, true);
    expect([h.input.begun, h.input.open]).toEqual([1, 0]);
    (pending as unknown as () => void)();
    expect([h.root.state.page, h.root.state.listForced, h.input.begun, h.input.open]).toEqual([null, true, 2, 0]);
  });

  it("empties the list filter whenever the current folder changes", async () => {
    const h = await started();
    h.root.set_filter("第");
    h.controller.setDirectory(VOLUME);
    expect(h.root.state.filter).toBe("");
  });

  it.each([
    ["focus mode hides both side columns", { focus: true }, null, [false, false]],
    ["an inline name form brings the sidebar back", { focus: true }, "rename", [true, false]],
    ["a confirmation sheet does not", { focus: true }, "remove", [false, false]],
    ["the sidebar turned off", { left: false }, null, [false, true]],
  ] as const)("%s", async (_, prefs, dialog, [left, middle]) => {
    const h = await started({ store: new MemoryStore({ "penwick11.prefs": JSON.stringify({ ...DEFAULT_PREFS, ...prefs }) }) });
    if (dialog) h.root.open_name_dialog({ kind: dialog, at: LETTER, text: "x" });
    expect([h.root.derived.leftShown, h.root.derived.middleShown]).toEqual([left, middle]);
  });
});
