// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Metrics, Styles, Typesetting } from "../client/records";
import { FakeCommands } from "../testing/fake_commands";
import { FakeWorker } from "../testing/fake_worker";
import { MemoryStore } from "../testing/memory_store";
import { set_styles } from "./band_field";
import { ManuscriptEditor } from "./manuscript_editor";

const AT = { root: "managed", rel: "书/第一章.md" };
const KEY = 'penwick11.caret.["managed","书/第一章.md"]';
const METRICS: Metrics = { words: 1, characters: 1, lines: 1, headings: [] };

interface Setup {
  editor: ManuscriptEditor;
  commands: FakeCommands;
  worker: FakeWorker;
  store: MemoryStore;
  statuses: string[];
  errors: string[];
  recoveries: string[];
}

let open: ManuscriptEditor[] = [];

function setup(text = "开头。", typesetting: Partial<Typesetting> = {}, store = new MemoryStore()): Setup {
  let saves = 0;
  const commands = new FakeCommands()
    .on("save_document", () => `rev${++saves}`)
    .on("save_typesetting", () => `token${saves}`)
    .on("cache_analysis", () => null);
  const worker = new FakeWorker();
  const statuses: string[] = [];
  const errors: string[] = [];
  const recoveries: string[] = [];
  const host = document.createElement("div");
  document.body.append(host);
  const editor = new ManuscriptEditor(
    {
      host,
      at: AT,
      revision: "rev0",
      text,
      hooks: { analysis: () => undefined, status: (status) => statuses.push(status), error: (error) => errors.push(error), recovered: (text) => recoveries.push(text) },
      positionKey: KEY,
      typesetting: { styles: {}, token: null, titleLine: false, ...typesetting },
    },
    { call: commands.call, start_worker: () => worker, store },
  );
  open.push(editor);
  return { editor, commands, worker, store, statuses, errors, recoveries };
}

function type(editor: ManuscriptEditor, text: string, at = editor.view.state.doc.length): void {
  editor.view.dispatch({ changes: { from: at, insert: text }, selection: { anchor: at + text.length } });
}

function set_bands(editor: ManuscriptEditor, styles: Styles): void {
  editor.view.dispatch({ effects: set_styles.of(styles) });
}

async function settle(ms = 0): Promise<void> {
  await vi.advanceTimersByTimeAsync(ms);
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  for (const editor of open) editor.destroy();
  open = [];
  vi.useRealTimers();
  document.body.replaceChildren();
});

describe("autosave timing", () => {
  it("saves 750 ms after the last change", async () => {
    const { editor, commands, statuses } = setup();
    type(editor, "一");
    await settle(500);
    type(editor, "二");
    await settle(749);
    expect(commands.named("save_document")).toEqual([]);
    await settle(1);
    expect(commands.named("save_document")).toEqual([{ at: AT, revision: "rev0", edits: [{ from: 3, to: 3, text: "一二" }] }]);
    expect(statuses).toEqual(["unsaved", "unsaved", "saving", "saved"]);
  });

  it("saves no later than 2,500 ms after the first unsaved change while typing goes on", async () => {
    const { editor, commands } = setup();
    const start = Date.now();
    for (let i = 0; i < 8; i++) {
      type(editor, "字");
      await settle(400);
    }
    expect(commands.calls.map((call) => [call.name, call.time - start])).toEqual([["save_document", 2500]]);
    expect(commands.calls[0].args.edits).toEqual([{ from: 3, to: 3, text: "字".repeat(7) }]);
  });

  it("sends an empty edit list when typing was undone by deleting", async () => {
    const { editor, commands, statuses } = setup();
    type(editor, "多余");
    editor.view.dispatch({ changes: { from: 3, to: 5 } });
    await editor.flush();
    expect(commands.named("save_document")).toEqual([{ at: AT, revision: "rev0", edits: [] }]);
    expect(statuses.at(-1)).toBe("saved");
  });
});

describe("saving around an input method's composition", () => {
  const compose = (editor: ManuscriptEditor, on: boolean) =>
    editor.view.contentDOM.dispatchEvent(new CompositionEvent(on ? "compositionstart" : "compositionend"));

  it("saves the text around an open composition in the usual pause, never its passing letters, and the word once committed", async () => {
    const { editor, commands, worker } = setup();
    type(editor, "一");
    compose(editor, true);
    type(editor, "zhong guo");
    expect([editor.text(), editor.titleSource()]).toEqual(["开头。一", "开头。一"]);
    await settle(750);
    expect(commands.named("save_document")).toEqual([{ at: AT, revision: "rev0", edits: [{ from: 3, to: 3, text: "一" }] }]);
    // A flush with the composition still open is done at once; the worker's count includes the letters and is not stored.
    await editor.flush();
    worker.answer_latest(METRICS);
    expect(commands.calls.map((call) => call.name)).toEqual(["save_document"]);

    editor.view.dispatch({ changes: { from: 4, to: 13, insert: "中国" } });
    compose(editor, false);
    // Right after the commit, before the composition has settled: the word counts as unsaved, and a flush saves it.
    expect(editor.isDirty).toBe(true);
    await editor.flush();
    expect(commands.named("save_document").at(-1)).toEqual({ at: AT, revision: "rev1", edits: [{ from: 4, to: 4, text: "中国" }] });
    expect(editor.isDirty).toBe(false);
  });

  it("saves a word whose commit the next key's composition follows before it has settled, while that one is open", async () => {
    const { editor, commands } = setup();
    compose(editor, true);
    type(editor, "wo men");
    editor.view.dispatch({ changes: { from: 3, to: 9, insert: "我们" } });
    compose(editor, false);
    compose(editor, true);
    type(editor, "zh");
    await settle(750);
    expect(commands.named("save_document")).toEqual([{ at: AT, revision: "rev0", edits: [{ from: 3, to: 3, text: "我们" }] }]);
  });

  it("tells when no composition is open: at once without one, when one ends, or once the patience is over", async () => {
    const { editor } = setup();
    const over: string[] = [];
    void editor.composition_over(2000).then(() => over.push("none open"));
    compose(editor, true);
    void editor.composition_over(2000).then(() => over.push("ended"));
    await settle(1000);
    expect(over).toEqual(["none open"]);
    compose(editor, false);
    await settle(0);
    // Heard at once, a second before its own patience is over.
    expect(over).toEqual(["none open", "ended"]);
    compose(editor, true);
    void editor.composition_over(2000).then(() => over.push("patience over"));
    await settle(1999);
    expect(over).toEqual(["none open", "ended"]);
    await settle(1);
    expect(over).toEqual(["none open", "ended", "patience over"]);
  });

  it("saves the bands of the writer's text while a composition shifts them on screen", async () => {
    const { editor, commands } = setup("标题\n正文", { styles: { size: [{ from: 3, to: 5, value: 24 }] }, token: "t0" });
    editor.view.dispatch({ selection: { anchor: 0 } });
    compose(editor, true);
    type(editor, "zh", 0);
    set_bands(editor, { size: [{ from: 5, to: 7, value: 30 }] });
    await settle(750);
    expect(commands.calls.map((call) => [call.name, call.args.styles])).toEqual([["save_typesetting", { size: [{ from: 3, to: 5, value: 30 }] }]]);
  });
});

describe("failed saves", () => {
  it("sends the failed edits and the later ones together against the failed revision", async () => {
    const { editor, commands, statuses, errors } = setup("0123456789");
    commands.fail("save_document", "CONFLICT");
    type(editor, "A", 2);
    await expect(editor.flush()).rejects.toThrow("CONFLICT");
    expect(errors).toEqual(["CONFLICT"]);
    type(editor, "B", 9);
    expect([statuses.at(-1), editor.saveFailed]).toEqual(["failed", true]);
    commands.on("save_document", () => "rev9");
    await editor.flush();
    expect(commands.named("save_document").at(-1)).toEqual({
      at: AT,
      revision: "rev0",
      edits: [
        { from: 2, to: 2, text: "A" },
        { from: 8, to: 8, text: "B" },
      ],
    });
    expect(editor.revision).toBe("rev9");
    expect([editor.isDirty, editor.saveFailed]).toEqual([false, false]);
  });

  it("says once that a failure is over when a save succeeds after it", async () => {
    const { editor, commands, errors, recoveries } = setup();
    commands.fail("save_document", "READ_ONLY");
    type(editor, "一");
    await expect(editor.flush()).rejects.toThrow("READ_ONLY");
    expect(recoveries).toEqual([]);
    commands.on("save_document", () => "rev1");
    await editor.flush();
    type(editor, "二");
    await editor.flush();
    expect([errors, recoveries]).toEqual([["READ_ONLY"], ["READ_ONLY"]]);
  });

  it("does not save by itself after a failure, neither on blur nor by waiting; an explicit flush does", async () => {
    const { editor, commands } = setup();
    commands.fail("save_document", "READ_ONLY");
    type(editor, "一");
    await settle(750);
    commands.on("save_document", () => "rev1");
    type(editor, "二");
    editor.view.contentDOM.dispatchEvent(new FocusEvent("blur"));
    await settle(10_000);
    expect(commands.named("save_document").length).toBe(1);
    await editor.flush();
    expect(commands.named("save_document").length).toBe(2);
  });
});

describe("style bands", () => {
  const bands: Styles = { size: [{ from: 0, to: 2, value: 24 }] };

  it("saves a change of the bands alone with the current revision and token", async () => {
    const { editor, commands } = setup("标题\n正文", { token: "t0" });
    set_bands(editor, bands);
    await editor.flush();
    expect(commands.calls.map((call) => call.name)).toEqual(["save_typesetting"]);
    expect(commands.named("save_typesetting")).toEqual([{ at: AT, revision: "rev0", token: "t0", styles: bands }]);
  });

  it("never saves typesetting for typing in a document without bands", async () => {
    const { editor, commands } = setup();
    type(editor, "字");
    await editor.flush();
    expect(commands.named("save_typesetting")).toEqual([]);
  });

  it("saves the text first, then the bands with the new revision; a failed band save is retried alone", async () => {
    const { editor, commands } = setup("标题\n正文", { styles: bands, token: "t0" });
    commands.fail("save_typesetting", "INVALID_TYPE_RANGE");
    type(editor, "！");
    await expect(editor.flush()).rejects.toThrow("INVALID_TYPE_RANGE");
    expect(editor.revision).toBe("rev1");
    commands.on("save_typesetting", () => "t1");
    await editor.flush();
    expect(commands.calls.map((call) => [call.name, call.args.revision])).toEqual([
      ["save_document", "rev0"],
      ["save_typesetting", "rev1"],
      ["save_typesetting", "rev1"],
    ]);
  });

  it("after TYPE_CONFLICT keeps saving the text alone, reports once and follows the text saves", async () => {
    const { editor, commands, statuses, errors } = setup("标题\n正文", { styles: bands, token: "t0" });
    commands.fail("save_typesetting", "TYPE_CONFLICT");
    type(editor, "一");
    await editor.flush();
    expect(errors).toEqual(["TYPE_CONFLICT"]);
    expect(statuses.at(-1)).toBe("saved");
    // Only reopening brings the bands back: until then the banner offers it.
    expect([editor.isDirty, editor.saveFailed]).toEqual([true, true]);
    set_bands(editor, {});
    type(editor, "二");
    await settle(750);
    type(editor, "三");
    await editor.flush();
    expect(commands.calls.map((call) => call.name)).toEqual(["save_document", "save_typesetting", "save_document", "save_document"]);
    expect(errors).toEqual(["TYPE_CONFLICT"]);
    expect(statuses.at(-1)).toBe("saved");
  });
});

describe("a change a library step already wrote", () => {
  const text = "## 第十二章 山\n正文";
  const renumber = { changes: { from: 4, to: 6, insert: "1" } };
  const written = { revision: "rev9", text: "## 第1章 山\n正文" };
  const typesetting = (styles: Styles): Typesetting => ({ styles, token: "t9", titleLine: false });

  it("is one undo step, saved as the written revision: nothing is saved for it, and the next save names that revision", async () => {
    const { editor, commands, statuses } = setup(text);
    expect(editor.takeWritten(renumber, written, typesetting({}))).toBe(true);
    expect([editor.text(), editor.revision, editor.isDirty, statuses.at(-1)]).toEqual([written.text, "rev9", false, "saved"]);
    await settle(3000);
    expect(commands.calls.map((call) => call.name)).not.toContain("save_document");
    editor.history("undo");
    expect(editor.text()).toBe(text);
    await editor.flush();
    expect(commands.named("save_document")).toEqual([{ at: AT, revision: "rev9", edits: [{ from: 4, to: 5, text: "十二" }] }]);
  });

  it.each([
    ["stored as they moved: nothing is saved", { size: [{ from: 9, to: 11, value: 24 }] }, []],
    ["stored elsewhere: saved for the written revision, with its token", { size: [{ from: 10, to: 12, value: 24 }] }, [["rev9", "t9"]]],
  ])("keeps bands %s", async (_, stored, saved) => {
    const { editor, commands } = setup(text, { styles: { size: [{ from: 10, to: 12, value: 24 }] }, token: "t0" });
    expect(editor.takeWritten(renumber, written, typesetting(stored))).toBe(true);
    await settle(3000);
    expect(commands.named("save_typesetting").map((call) => [call.revision, call.token])).toEqual(saved);
  });

  it.each([
    ["while typing waits to be saved", (editor: ManuscriptEditor) => type(editor, "字"), { ...written, text: written.text + "字" }],
    ["when the change does not give the written text", () => undefined, { ...written, text: "## 第1章 海\n正文" }],
  ])("is refused %s, and nothing changes", (_, spoil, on_disk) => {
    const { editor } = setup(text);
    spoil(editor);
    const before = [editor.text(), editor.revision, editor.isDirty];
    expect(editor.takeWritten(renumber, on_disk, typesetting({}))).toBe(false);
    expect([editor.text(), editor.revision, editor.isDirty]).toEqual(before);
  });
});

describe("statistics", () => {
  it("ignores stale answers and caches each saved revision once", async () => {
    const { editor, commands, worker } = setup();
    worker.answer(0, METRICS);
    expect(commands.named("cache_analysis")).toEqual([{ at: AT, revision: "rev0", value: METRICS }]);
    type(editor, "一");
    const waiting = editor.analysis();
    worker.answer(0, { ...METRICS, words: 99 });
    await editor.flush();
    expect(commands.named("cache_analysis").length).toBe(1);
    worker.answer(1, { ...METRICS, words: 2 });
    await expect(waiting).resolves.toEqual({ ...METRICS, words: 2 });
    expect(commands.named("cache_analysis").at(-1)).toEqual({ at: AT, revision: "rev1", value: { ...METRICS, words: 2 } });
    worker.answer(1, { ...METRICS, words: 2 });
    expect(commands.named("cache_analysis").length).toBe(2);
  });

  it("stops caching after a worker failure and fails statistics requests", async () => {
    const { editor, commands, worker, errors } = setup();
    type(editor, "一");
    const waiting = editor.analysis();
    worker.fail();
    await expect(waiting).rejects.toThrow("无法更新统计与大纲，请保存后重新打开。");
    expect(errors).toEqual(["无法更新统计与大纲，请保存后重新打开。"]);
    await editor.flush();
    worker.answer(1, METRICS);
    expect(commands.named("cache_analysis")).toEqual([]);
    await expect(editor.analysis()).rejects.toThrow();
  });

  it("sends the worker the text once and then only edits", () => {
    const { editor, worker } = setup("ab");
    type(editor, "c", 1);
    expect(worker.messages).toEqual([
      { type: "open", seq: 0, text: "ab" },
      { type: "edit", seq: 1, edits: [{ from: 1, to: 1, text: "c" }] },
    ]);
  });
});

describe("the title line", () => {
  it.each([
    ["\n \u3000\n# 第一章\n正文", "# 第一章"],
    ["无题", "无题"],
    ["\n\t\n", ""],
  ])("of %j is %j", (text, title) => {
    expect(setup(text).editor.titleSource()).toBe(title);
  });
});

describe("life cycle", () => {
  it("restores and stores the caret", async () => {
    const store = new MemoryStore({ [KEY]: "2" });
    const { editor } = setup("一二三", {}, store);
    expect(editor.caret()).toBe(2);
    editor.view.dispatch({ selection: { anchor: 1 } });
    await settle(450);
    expect(store.getItem(KEY)).toBe("1");
  });

  it("ends without saving a composition's passing text, and fails statistics requests, when destroyed", async () => {
    const { editor, commands, worker } = setup();
    editor.view.contentDOM.dispatchEvent(new CompositionEvent("compositionstart"));
    type(editor, "拼");
    const flush = editor.flush();
    const waiting = editor.analysis();
    editor.destroy();
    open = [];
    await flush;
    await expect(waiting).rejects.toThrow("文稿已关闭");
    expect(commands.named("save_document")).toEqual([]);
    expect(worker.terminated).toBe(true);
  });

  it("freezes the view against editing", () => {
    const { editor } = setup();
    editor.freeze(true);
    expect(editor.view.state.readOnly).toBe(true);
    editor.preview(true);
    editor.freeze(false);
    expect(editor.view.state.readOnly).toBe(true);
    editor.preview(false);
    expect(editor.view.state.readOnly).toBe(false);
  });

  it("takes held text at the caret as typed, one undo step with what it replaced, and none while read-only", async () => {
    const { editor, commands } = setup("第一章\n");
    editor.view.dispatch({ selection: { anchor: 1, head: 3 } });
    editor.type("二回\n开头");
    expect([editor.text(), editor.caret()]).toEqual(["第二回\n开头\n", 6]);
    await editor.flush();
    expect(commands.named("save_document").at(-1)?.edits).toEqual([{ from: 1, to: 3, text: "二回\n开头" }]);
    editor.history("undo");
    expect(editor.text()).toBe("第一章\n");
    editor.freeze(true);
    editor.type("丢");
    expect(editor.text()).toBe("第一章\n");
  });
});
