import { describe, expect, it, vi } from "vitest";
import type { Change, Item, Outcome, Tree } from "../client/records";
import { FakeCommands } from "../testing/fake_commands";
import { MemoryStore } from "../testing/memory_store";
import type { FakeEditor } from "../testing/fake_editor";
import { type ControllerFixture, type PageLoad, controller_fixture, document_bytes, library_tree, outcome_of, settled } from "../testing/controller_fixture";
import type { SaveStatus } from "../editor/manuscript_editor";
import type { HeldInput, HoldKind } from "../shell/input_hold";
import { LIBRARY_TEXTS } from "./library_texts";
import { EMPTY_ANALYSIS, copy_name } from "./library_controller";
import type { TreeHit } from "./tree_hit_test";
import { caret_key } from "./stored_carets";

const LETTER: Item = { root: "managed", rel: "写给用户的一封信.md" };
const CHAPTER: Item = { root: "managed", rel: "卷一/第一章.md" };
const VOLUME: Item = { root: "managed", rel: "卷一" };

const tree = library_tree;
const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

/** Lets the page run until `condition` holds. */
async function until(condition: () => boolean): Promise<void> {
  for (let turns = 0; !condition(); turns++) {
    if (turns > 100) throw new Error("the condition never held");
    await tick();
  }
}
const LIBRARY = tree("写给用户的一封信.md", "卷一/", "卷一/第一章.md");
const outcome = (selection: Item | null, t: Tree = LIBRARY): Outcome => outcome_of(selection, t);

type Harness = ControllerFixture;

function harness(store = new MemoryStore(), load?: PageLoad): Harness {
  const commands = new FakeCommands()
    .on("mutate", (args) => mutate_answer(args.op as Change))
    .on("workspace", () => LIBRARY)
    .on("read_document", (args) => document_bytes(`正文 of ${(args.at as Item).rel}`))
    .on("read_typesetting", () => ({ styles: {}, token: null, titleLine: false }))
    .on("window_action", () => null)
    .on("collect_drop", () => null);
  return controller_fixture(commands, store, load);
}

function mutate_answer(change: Change): Outcome {
  switch (change.kind) {
    case "welcome":
      return outcome(LETTER);
    case "rename":
      return outcome({ root: "managed", rel: "卷二" }, tree("写给用户的一封信.md", "卷二/", "卷二/第一章.md"));
    case "move":
      return outcome({ root: "m2", rel: "b/第一章.md" }, { roots: [LIBRARY.roots[0], { ...LIBRARY.roots[1], nodes: [{ rel: "b", title: "", folder: true }, { rel: "b/第一章.md", title: "", folder: false }] }] });
    case "trash":
      return outcome(null, tree("写给用户的一封信.md"));
    case "copyDraft":
      return outcome({ root: "managed", rel: "卷一/第一章-副本.md" }, tree("写给用户的一封信.md", "卷一/", "卷一/第一章.md", "卷一/第一章-副本.md"));
    default:
      return outcome({ root: "managed", rel: "卷一" }, tree("写给用户的一封信.md", "卷一/", "卷一/第一章.md", "新.md"));
  }
}

async function started(store?: MemoryStore): Promise<Harness> {
  const h = harness(store);
  h.controller.start();
  await h.controller.queue(async () => undefined);
  return h;
}

async function open_chapter(h: Harness): Promise<FakeEditor> {
  h.controller.select(CHAPTER, false);
  await h.controller.queue(async () => undefined);
  return h.editors[h.editors.length - 1];
}

describe("start-up", () => {
  it("opens the welcome letter without focusing it and ends ready", async () => {
    const { controller, commands, editors } = await started();
    expect(commands.named("mutate")[0]).toEqual({ op: { kind: "welcome", en: false } });
    expect(controller.doc).toEqual(LETTER);
    expect(controller.tree).toEqual(LIBRARY);
    expect(controller.ready).toBe(true);
    expect(editors[0].options.positionKey).toBe('penwick11.caret.["managed","写给用户的一封信.md"]');
    expect(editors[0].options.text).toBe("正文 of 写给用户的一封信.md");
    expect(editors[0].log).toEqual([["label", "小说正文"]]);
  });

  it("shows the library from workspace with the banner when the welcome fails", async () => {
    const h = harness();
    h.commands.fail("mutate", "ACCESS");
    h.controller.start();
    await h.controller.queue(async () => undefined);
    expect([h.controller.error, h.controller.tree, h.controller.ready]).toEqual(["ACCESS", LIBRARY, true]);
  });

  it("keeps the workspace error when both fail, with an empty tree", async () => {
    const h = harness();
    h.commands.fail("mutate", "ACCESS").fail("workspace", "CONFIG_INVALID");
    h.controller.start();
    await h.controller.queue(async () => undefined);
    expect([h.controller.error, h.controller.tree.roots, h.controller.ready]).toEqual(["CONFIG_INVALID", [], true]);
  });

  it("refreshes on window focus only once ready", async () => {
    const h = harness();
    h.commands.hold("mutate");
    h.controller.start();
    await new Promise((resolve) => setTimeout(resolve, 0));
    h.focus();
    expect(h.commands.named("workspace")).toEqual([]);
    h.commands.release("mutate", () => outcome(LETTER));
    await h.controller.queue(async () => undefined);
    h.focus();
    await h.controller.queue(async () => undefined);
    expect(h.commands.named("workspace").length).toBe(1);
  });
});

describe("a page loaded anew after its process died", () => {
  /** The session's store as a page left it: the chapter opened, then `then` done with it. */
  async function session_after(then: (h: Harness) => Promise<void>): Promise<MemoryStore> {
    const session = new MemoryStore();
    const h = harness(new MemoryStore(), { restarted: false, session });
    h.controller.start();
    await open_chapter(h);
    await then(h);
    return session;
  }

  it("opens the document that was open, read from the disk, with the notice until it is dismissed", async () => {
    const session = await session_after(async () => undefined);
    const h = harness(new MemoryStore(), { restarted: true, session });
    h.controller.start();
    await h.controller.queue(async () => undefined);
    expect([h.controller.doc, h.controller.reopenedDocument]).toEqual([CHAPTER, CHAPTER]);
    expect(h.commands.named("read_document")).toEqual([{ at: CHAPTER }]);
    expect(h.editors[0].log).toContainEqual(["focus"]);
    expect([h.controller.restartNotice, h.controller.ready]).toEqual([true, true]);
    h.controller.dismissRestartNotice();
    expect([h.controller.restartNotice, h.controller.reopenedDocument]).toEqual([false, null]);
  });

  it("tells the window it is back only once the document is open again, and that it is", async () => {
    const session = await session_after(async () => undefined);
    const h = harness(new MemoryStore(), { restarted: true, session });
    h.controller.start();
    expect(h.readiness.reported).toEqual([]);
    await h.controller.queue(async () => undefined);
    expect([h.controller.doc, h.readiness.reported]).toEqual([CHAPTER, [true]]);
  });

  it("after dying while it reopened the document, names it instead and opens it at the writer's word", async () => {
    const session = await session_after(async () => undefined);
    const h = harness(new MemoryStore(), { restarted: true, held: true, session });
    h.controller.start();
    await h.controller.queue(async () => undefined);
    expect([h.controller.doc, h.controller.heldDocument, h.readiness.reported]).toEqual([null, CHAPTER, [false]]);
    expect(h.commands.named("read_document")).toEqual([]);
    expect(session.getItem("penwick.open-document")).toBeNull();
    h.controller.reopenHeld();
    await h.controller.queue(async () => undefined);
    expect([h.controller.doc, h.controller.heldDocument, h.controller.restartNotice]).toEqual([CHAPTER, null, false]);
  });

  it("opens nothing when no document was open or it is gone, and tells the window so", async () => {
    const cases: { name: string; held: boolean; session: () => Promise<MemoryStore> }[] = [
      {
        name: "the open document was trashed",
        held: false,
        session: () => session_after((h) => h.controller.mutate({ kind: "trash", at: CHAPTER })),
      },
      { name: "nothing was open", held: false, session: async () => new MemoryStore() },
      { name: "nothing was open, after a held restart", held: true, session: async () => new MemoryStore() },
      { name: "a stored value that is no item", held: false, session: async () => new MemoryStore({ "penwick.open-document": "{" }) },
      { name: "a folder", held: false, session: async () => new MemoryStore({ "penwick.open-document": '["managed","卷一"]' }) },
    ];
    for (const c of cases) {
      const h = harness(new MemoryStore(), { restarted: true, held: c.held, session: await c.session() });
      h.controller.start();
      await h.controller.queue(async () => undefined);
      const { doc, reopenedDocument, heldDocument, restartNotice } = h.controller;
      expect([c.name, doc, reopenedDocument, heldDocument, restartNotice, h.readiness.reported]).toEqual([c.name, null, null, null, true, [false]]);
      expect(h.commands.named("read_document")).toEqual([]);
    }
  });

  it("an ordinary load opens the welcome letter, whatever the session holds", async () => {
    const h = harness(new MemoryStore(), { restarted: false, session: await session_after(async () => undefined) });
    h.controller.start();
    await h.controller.queue(async () => undefined);
    expect([h.controller.doc, h.controller.reopenedDocument, h.controller.restartNotice]).toEqual([LETTER, null, false]);
  });
});

describe("titles", () => {
  it("reads the tree again when a save changes the open document's title line, at most once a second", async () => {
    vi.useFakeTimers();
    try {
      const h = await started();
      const editor = h.editors[0];
      const reads = () => h.commands.named("workspace").length;
      const report = async (status: SaveStatus, title: string) => {
        editor.title_source = title;
        editor.options.hooks.status(status);
        await vi.advanceTimersByTimeAsync(0);
        await h.controller.queue(async () => undefined);
      };
      await report("saved", "");
      await report("unsaved", "第一章");
      expect(reads()).toBe(0);
      await report("saved", "第一章");
      expect(reads()).toBe(1);
      await report("saved", "第一章 雨夜");
      await report("saved", "第一章 雨夜");
      expect(reads()).toBe(1);
      await vi.advanceTimersByTimeAsync(1000);
      expect(reads()).toBe(2);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("what the editor's reports tell the views", () => {
  it("a status that did not change tells no one; a new status and a statistics answer tell only the views that show them", async () => {
    const h = await started();
    const told: string[] = [];
    h.controller.subscribe(() => told.push("page"));
    h.controller.statusChanges.subscribe(() => told.push("status"));
    h.controller.analysisChanges.subscribe(() => told.push("statistics"));
    const { hooks } = h.editors[0].options;
    hooks.status("saved");
    hooks.status("unsaved");
    hooks.status("unsaved");
    hooks.analysis({ words: 3, characters: 3, lines: 1, headings: [] });
    expect(told).toEqual(["status", "statistics"]);
    expect([h.controller.status, h.controller.analysis.words]).toEqual(["unsaved", 3]);
  });

  it("a statistics answer with the same headings keeps the headings the views hold; a changed heading replaces them", async () => {
    const h = await started();
    const { hooks } = h.editors[0].options;
    const heading = { from: 0, line: 1, level: 2, title: "第一章" };
    const answer = (words: number, ...headings: (typeof heading)[]) => hooks.analysis({ words, characters: words, lines: 3, headings });
    answer(3, heading);
    const held = h.controller.analysis.headings;
    answer(4, { ...heading });
    expect(h.controller.analysis.headings).toBe(held);
    expect(h.controller.analysis.words).toBe(4);
    for (const changed of [{ ...heading, title: "第二章" }, { ...heading, from: 1 }, { ...heading, line: 2 }, { ...heading, level: 3 }]) {
      answer(5, changed);
      expect(h.controller.analysis.headings).toEqual([changed]);
      answer(5, heading);
    }
    answer(6, heading, heading);
    expect(h.controller.analysis.headings).toHaveLength(2);
  });
});

describe("the queue", () => {
  it("runs operations one after another and goes on after a failure", async () => {
    const { controller } = harness();
    const order: string[] = [];
    let release = () => undefined as void;
    controller.queue(() => new Promise<void>((resolve) => (release = () => (order.push("first"), resolve()))));
    controller.queue(async () => {
      order.push("second");
      throw new Error("NAME_EXISTS");
    });
    const third = controller.queue(async () => void order.push("third"));
    const rethrown = controller.queue(async () => Promise.reject(new Error("INVALID_NAME")), true);
    await tick();
    expect(order).toEqual([]);
    release();
    await third;
    expect(order).toEqual(["first", "second", "third"]);
    await expect(rethrown).rejects.toThrow("INVALID_NAME");
    expect(controller.error).toBe("INVALID_NAME");
  });

  it("holds what is typed from the request of a switching step to its end, failed or not, and for no other step", async () => {
    const h = harness();
    let release = () => undefined as void;
    const earlier = new Promise<void>((resolve) => (release = resolve));
    void h.controller.queue(() => earlier);
    const switching = h.controller.queue_switch(async () => Promise.reject(new Error("ACCESS")), true);
    void h.controller.queue(async () => undefined);
    // Held from the request on, while the step still waits behind another.
    expect([h.input.begun, h.input.open]).toEqual([1, 1]);
    await tick();
    release();
    await expect(switching).rejects.toThrow("ACCESS");
    await tick();
    expect([h.input.begun, h.input.open]).toEqual([1, 0]);
  });
});

describe("opening documents", () => {
  it("only focuses the document that is already open, and reads it again with reuse false", async () => {
    const h = await started();
    const chapter = await open_chapter(h);
    await h.controller.queue(() => h.controller.open(CHAPTER));
    expect(chapter.log.at(-1)).toEqual(["focus"]);
    expect(h.commands.named("read_document").length).toBe(2);
    await h.controller.queue(() => h.controller.open(CHAPTER, { reuse: false }));
    expect(h.commands.named("read_document").length).toBe(3);
    expect(h.controller.dir).toEqual(VOLUME);
  });

  it("gives the opened document the focus only when the typing held for the click goes in", async () => {
    const h = await started();
    const click = h.input.hold();
    const chapter = await open_chapter(h);
    expect(chapter.log).not.toContainEqual(["focus"]);
    click.end();
    expect(chapter.log.at(-1)).toEqual(["focus"]);
  });

  it("focuses no editor that a later step replaced before the held typing went in", async () => {
    const h = await started();
    const click = h.input.hold();
    const chapter = await open_chapter(h);
    await h.controller.queue(() => h.controller.open(LETTER, { focus: false }));
    click.end();
    expect(chapter.log).not.toContainEqual(["focus"]);
  });

  it("keeps the old document open when its flush fails", async () => {
    const h = await started();
    h.editors[0].flush_failure = "CONFLICT";
    h.editors[0].dirty = true;
    await open_chapter(h);
    expect([h.controller.doc, h.controller.error, h.editors.length]).toEqual([LETTER, "CONFLICT", 1]);
  });
});

describe("mutate", () => {
  it("carries the open document across a rename of its folder, with its caret", async () => {
    const h = await started();
    const chapter = await open_chapter(h);
    await h.controller.mutate({ kind: "rename", at: VOLUME, name: "卷二" });
    expect(chapter.log).toEqual([["label", "小说正文"], ["focus"], ["flush"], ["freeze", true], ["destroy"]]);
    expect(h.controller.doc).toEqual({ root: "managed", rel: "卷二/第一章.md" });
    expect(h.store.getItem('penwick11.caret.["managed","卷二/第一章.md"]')).toBe("7");
  });

  it("carries the open document moved into another root", async () => {
    const h = await started();
    await open_chapter(h);
    await h.controller.mutate({ kind: "move", at: CHAPTER, to: { root: "m2", rel: "b" } });
    expect(h.controller.doc).toEqual({ root: "m2", rel: "b/第一章.md" });
    expect(h.controller.dir).toEqual({ root: "m2", rel: "b" });
  });

  it("closes the open document when it is trashed and returns to the library root", async () => {
    const h = await started();
    const chapter = await open_chapter(h);
    await h.controller.mutate({ kind: "trash", at: VOLUME });
    expect(chapter.log.slice(-2)).toEqual([["freeze", true], ["destroy"]]);
    expect([h.controller.doc, h.controller.session, h.controller.dir]).toEqual([null, null, { root: "managed", rel: "" }]);
    expect(h.controller.status).toBe("saved");
  });

  it.each<[string, Change, number]>([
    ["a rename of another manuscript goes on", { kind: "rename", at: LETTER, name: "x" }, 1],
    ["a trash of the open one's folder does not", { kind: "trash", at: VOLUME }, 0],
    ["nor does an unmount of its root", { kind: "unmount", root: "managed" }, 0],
  ])("words that reached the page as a step began and cannot be saved: %s", async (_, change, asked) => {
    const h = await started();
    const chapter = await open_chapter(h);
    // The file changed on disk as the words came: their save fails.
    const type = chapter.type.bind(chapter);
    chapter.type = (text) => {
      type(text);
      chapter.flush_failure = "CONFLICT";
    };
    h.input.held = ["世界"];
    const before = h.commands.named("mutate").length;
    await h.controller.mutate(change);
    expect([h.commands.named("mutate").length - before, chapter.log.filter(([what]) => what === "type")]).toEqual([asked, [["type", "世界"]]]);
  });

  it("replaces the tree without selecting anything for notes, tags, restores and purges", async () => {
    const h = await started();
    await h.controller.mutate({ kind: "note", root: "managed", text: "灵感" });
    expect(h.controller.tree.roots[0].nodes.map((n) => n.rel)).toContain("新.md");
    expect([h.controller.doc, h.controller.dir]).toEqual([LETTER, { root: "managed", rel: "" }]);
  });

  it.each<[string, Change, HoldKind[]]>([
    ["a rename, which freezes the editor: for the manuscript typed in", { kind: "rename", at: LETTER, name: "x" }, ["step"]],
    ["a new manuscript, which opens: for it", { kind: "newDocument", dir: VOLUME, en: false }, ["switch"]],
    ["a note, typed in the ideas page: not at all", { kind: "note", root: "managed", text: "灵感" }, []],
    ["a new folder, named in its own field: not at all", { kind: "newFolder", dir: VOLUME, name: "卷三" }, []],
  ])("holds what is typed meanwhile for %s", async (_, change, kinds) => {
    const h = await started();
    const before = h.input.kinds.length;
    await h.controller.mutate(change);
    expect(h.input.kinds.slice(before)).toEqual(kinds);
  });

  it("lands what reached the page late in the open document before an import opens what it read", async () => {
    const h = await started();
    const letter = h.editors[0];
    h.input.held = ["世界"];
    await h.controller.queue(() => h.controller.apply(outcome(CHAPTER)));
    expect(letter.log.filter(([what]) => what === "type" || what === "destroy")).toEqual([["type", "世界"], ["destroy"]]);
    expect(h.editors[1].log.filter(([what]) => what === "type")).toEqual([]);
  });

  const END: HeldInput = { key: "End", ctrlKey: true, shiftKey: false, altKey: false, metaKey: false };
  it.each<[string, Change, "lands" | "shown" | "held"]>([
    ["a move of another manuscript: all of it into the open one, none into the moved one it opens", { kind: "move", at: CHAPTER, to: { root: "m2", rel: "b" } }, "lands"],
    ["a trash of the open one's folder: what came before it into the trashed one, what came while it ran into the banner", { kind: "trash", at: VOLUME }, "shown"],
    ["a rename of the open one's folder: what came before it into the one renamed, what came while it ran kept for it at its new place", { kind: "rename", at: VOLUME, name: "卷二" }, "held"],
  ])("typing held during a library step, %s", async (_, change, while_running) => {
    const h = await started();
    if (change.kind !== "move") await open_chapter(h);
    const editor = h.editors.at(-1) as FakeEditor;
    const opened = h.editors.length;
    const typed_in = (e: FakeEditor) => e.log.filter(([what]) => what === "type" || what === "press");
    h.input.held = ["世界", END];
    h.commands.hold("mutate");
    const stepping = h.controller.mutate(change);
    await until(() => h.commands.named("mutate").length === 2);
    // Typed before the step took effect: in the manuscript, saved, before the change is asked for.
    expect(editor.log.slice(-4)).toEqual([["type", "世界"], ["press", "End"], ["flush"], ["freeze", true]]);
    h.input.held = [END, "你好"];
    h.commands.release("mutate", () => mutate_answer(change));
    await stepping;
    const elsewhere = h.editors.filter((e) => e !== editor).flatMap(typed_in);
    expect(elsewhere).toEqual([]);
    if (while_running === "lands") expect([typed_in(editor).slice(2), h.editors.length]).toEqual([[["press", "End"], ["type", "你好"]], opened + 1]);
    // The banner shows the text; a key that types none shows nothing.
    if (while_running === "shown") expect([typed_in(editor).length, h.controller.error]).toEqual([2, `${LIBRARY_TEXTS.unwritten[0]}你好`]);
    if (while_running === "held") expect([typed_in(editor).length, h.input.held, h.controller.error]).toEqual([2, [END, "你好"], ""]);
  });

  it("shows text typed where nothing takes it once a step took the open document away, until another is open", async () => {
    const h = await started();
    await open_chapter(h);
    h.controller.typedNowhere(["未"]);
    expect(h.controller.error).toBe("");
    await h.controller.mutate({ kind: "trash", at: VOLUME });
    h.controller.typedNowhere(["wo"]);
    h.controller.typedNowhere([END, "men"]);
    expect(h.controller.error).toBe(`${LIBRARY_TEXTS.unwritten[0]}women`);
    h.controller.select(LETTER, false);
    await h.controller.queue(async () => undefined);
    h.controller.typedNowhere(["丢"]);
    expect(h.controller.error).toBe(`${LIBRARY_TEXTS.unwritten[0]}women`);
  });

  it("reopens a renamed document at the caret a click put in it while the rename ran", async () => {
    const h = await started();
    const letter = h.editors[0];
    h.commands.on("mutate", () => outcome({ root: "managed", rel: "信.md" }, tree("信.md", "卷一/", "卷一/第一章.md")));
    h.commands.hold("read_document");
    const renaming = h.controller.mutate({ kind: "rename", at: LETTER, name: "信.md" }, true);
    await until(() => h.commands.named("read_document").length === 2);
    letter.caret_at = 3;
    h.commands.release("read_document", () => document_bytes("正文"));
    await renaming;
    expect([h.controller.doc, h.store.getItem('penwick11.caret.["managed","信.md"]')]).toEqual([{ root: "managed", rel: "信.md" }, "3"]);
  });

  it.each<[string, Change, Item]>([
    ["a moved manuscript", { kind: "move", at: CHAPTER, to: { root: "m2", rel: "b" } }, { root: "m2", rel: "b/第一章.md" }],
    ["a manuscript in a renamed folder", { kind: "rename", at: VOLUME, name: "卷二" }, { root: "managed", rel: "卷二/第一章.md" }],
  ])("%s opens again where the writer left it, its place kept under its new key alone", async (_, change, moved) => {
    const store = new MemoryStore({ 'penwick11.caret.["managed","卷一/第一章.md"]': "12", 'penwick11.caret.["managed","卷一x.md"]': "3" });
    const h = await started(store);
    await h.controller.mutate(change);
    await h.controller.queue(() => h.controller.open(moved));
    const caret_key = (item: Item) => `penwick11.caret.${JSON.stringify([item.root, item.rel])}`;
    expect(h.editors.at(-1)?.options.positionKey).toBe(caret_key(moved));
    const carets = Object.fromEntries([...store.entries].filter(([key]) => key.startsWith("penwick11.caret.")));
    expect(carets).toEqual({ [caret_key(moved)]: "12", 'penwick11.caret.["managed","卷一x.md"]': "3" });
  });

});

describe("a library step that cannot go on", () => {
  const END: HeldInput = { key: "End", ctrlKey: true, shiftKey: false, altKey: false, metaKey: false };
  const MOVE: Change = { kind: "move", at: CHAPTER, to: { root: "m2", rel: "b" } };
  it.each<[string, "saving what it took" | "in the library", Change, string]>([
    ["a move of another manuscript, the one typed in changed on disk", "saving what it took", MOVE, "CONFLICT"],
    ["a trash of the open one, read-only", "saving what it took", { kind: "trash", at: LETTER }, "READ_ONLY"],
    ["a move, the disk full", "saving what it took", MOVE, "No space left on device (os error 28)"],
    ["a rename of the open one", "in the library", { kind: "rename", at: LETTER, name: "信.md" }, "NAME_EXISTS"],
    ["a move of another manuscript", "in the library", MOVE, "OVERLAP"],
    ["an unmount", "in the library", { kind: "unmount", root: "m2" }, "ACCESS"],
  ])("%s, refused %s: every key goes into the one typed in, in order, and it keeps the focus", async (_, refused, change, failure) => {
    const h = await started();
    const editor = h.editors[0];
    h.input.held = ["X", END];
    const typed_next = () => void h.input.held.push("YZ", END, "1");
    if (refused === "in the library") {
      h.commands.on("mutate", () => {
        typed_next();
        throw new Error(failure);
      });
    } else {
      // The save fails once the editor holds what the step took.
      const type = editor.type.bind(editor);
      editor.type = (text) => {
        type(text);
        if (editor.flush_failure === null) typed_next();
        editor.flush_failure = failure;
      };
    }
    await h.controller.mutate(change);
    const typed = editor.log.filter(([what]) => what === "type" || what === "press");
    expect(typed).toEqual([["type", "X"], ["press", "End"], ["type", "YZ"], ["press", "End"], ["type", "1"]]);
    // The focus goes back when the hold ends, and with it what was typed since.
    expect(editor.log.at(-1)).toEqual(["focus"]);
    expect([h.controller.session, h.controller.error, editor.frozen, h.input.open]).toEqual([editor, failure, false, 0]);
  });
});

describe("a step that opens another manuscript", () => {
  type OpeningStep = [string, (h: Harness) => Promise<unknown>];
  const IMPORT: OpeningStep = ["an import", (h) => h.controller.queue(() => h.controller.apply(outcome(CHAPTER)))];
  const DROP: OpeningStep = [
    "a drop of files",
    (h) => {
      h.commands.on("collect_drop", () => outcome(CHAPTER));
      h.events.get("writer-files-dropped")?.([0, 0]);
      return settled(h.controller);
    },
  ];

  it.each<OpeningStep>([
    [
      "a drop of files",
      (h) => {
        h.events.get("writer-files-dropped")?.([0, 0]);
        return settled(h.controller);
      },
    ],
    ["a new manuscript", (h) => h.controller.mutate({ kind: "newDocument", dir: VOLUME, en: false })],
  ])(
    "%s opens what it made at its start, never at a place an earlier manuscript of its name left",
    async (_, step) => {
      const h = await started();
      const made: Item = { root: "managed", rel: "新.md" };
      h.commands.on("collect_drop", () => outcome(made, tree("写给用户的一封信.md", "新.md"))).on("mutate", () => outcome(made, tree("写给用户的一封信.md", "新.md")));
      h.store.setItem(caret_key(made), "3");
      await step(h);
      expect([h.controller.doc, h.store.getItem(caret_key(made))]).toEqual([made, null]);
    },
  );

  it.each<OpeningStep>([
    ["a move of another manuscript", (h) => h.controller.mutate({ kind: "move", at: CHAPTER, to: { root: "m2", rel: "b" } })],
    IMPORT,
    DROP,
  ])("%s: what reaches the page until it has drawn the opened one goes into the one typed in, saved before it ends", async (_, step) => {
    const h = await started();
    const typed_in = h.editors[0];
    h.page.made = () => void h.input.held.push("晚");
    h.page.drawing = () => {
      h.input.held.push({ key: "Enter", ctrlKey: false, shiftKey: false, altKey: false, metaKey: false });
      typed_in.options.hooks.analysis({ words: 99, characters: 99, lines: 9, headings: [] });
      typed_in.options.hooks.status("unsaved");
    };
    await step(h);
    const opened = h.editors.at(-1) as FakeEditor;
    expect(opened.at).not.toEqual(LETTER);
    const handover = typed_in.log.slice(typed_in.log.findIndex(([what]) => what === "composition_over"));
    expect(handover).toEqual([["composition_over", 2000], ["type", "晚"], ["press", "Enter"], ["flush"], ["destroy"]]);
    expect(opened.log.filter(([what]) => what === "type" || what === "press")).toEqual([]);
    expect(opened.log.at(-1)).toEqual(["focus"]);
    // The statistics and the save status shown are the opened one's, never those of the one left.
    expect([h.controller.analysis, h.controller.status]).toEqual([EMPTY_ANALYSIS, "saved"]);
    expect(h.input.open).toBe(0);
  });

  it("the one typed in, gone from the tree the step answers with: what was typed in it shows in the banner", async () => {
    const h = await started();
    const typed_in = h.editors[0];
    h.input.held = ["晚"];
    await h.controller.queue(() => h.controller.apply(outcome(CHAPTER, tree("卷一/", "卷一/第一章.md"))));
    expect(typed_in.log.filter(([what]) => what === "type" || what === "flush")).toEqual([]);
    expect([h.controller.doc, h.controller.error]).toEqual([CHAPTER, `${LIBRARY_TEXTS.unwritten[0]}晚`]);
  });

  // The keys a switch held go in where the writer pressed as its hold ends, the holder's doing; a step lands them.
  it.each<[string, (h: Harness) => Promise<void>, Item, HeldInput[]]>([
    ["a switch to another", async (h) => h.controller.select(LETTER, false), CHAPTER, []],
    ["a rename of another, which would open it", (h) => h.controller.mutate({ kind: "rename", at: LETTER, name: "信.md" }), CHAPTER, ["太"]],
    ["the open manuscript's own rename, which carries it", (h) => h.controller.mutate({ kind: "rename", at: VOLUME, name: "卷二" }), { root: "managed", rel: "卷二/第一章.md" }, ["太"]],
  ])("after a press into the open manuscript's text since it was asked for, %s leaves the writer where they pressed, or carries them", async (_, step, open, landed) => {
    const h = await started();
    const typed_in = await open_chapter(h);
    h.commands.on("mutate", (args) => {
      const change = args.op as Change;
      return change.kind === "rename" && change.at.rel === LETTER.rel ? outcome({ root: "managed", rel: "信.md" }, tree("信.md", "卷一/", "卷一/第一章.md")) : mutate_answer(change);
    });
    h.input.pressed = typed_in.text_area;
    h.input.held.push("太");
    await step(h);
    await settled(h.controller);
    expect(h.controller.doc).toEqual(open);
    expect([h.editors.at(-1) === typed_in, typed_in.log.filter(([what]) => what === "type").map(([, text]) => text)]).toEqual([open === CHAPTER, landed]);
  });

  it.each<OpeningStep>([IMPORT, DROP])("%s that cannot go on, saving what it took failing, brings the one typed in back with its text and the focus, and ends the opened one", async (_, step) => {
    const h = await started();
    const typed_in = h.editors[0];
    h.page.drawing = () => {
      h.input.held.push("晚");
      typed_in.flush_failure = "ACCESS";
    };
    await step(h);
    const opened = h.editors.at(-1) as FakeEditor;
    expect([h.controller.session === typed_in, h.controller.doc, h.controller.status, h.controller.error]).toEqual([true, LETTER, "unsaved", "ACCESS"]);
    expect(opened.log.at(-1)).toEqual(["destroy"]);
    expect(typed_in.log.slice(-3)).toEqual([["measure"], ["analysis"], ["focus"]]);
  });
});

describe("saving a copy", () => {
  it.each([
    ["卷一/序章.md", false, "序章-副本"],
    ["序章.md", true, "序章 – Copy"],
    ["无扩展名", false, "无扩展名-副本"],
    ["a.b.txt", true, "a.b – Copy"],
  ])("names the copy of %j (English %s) %j", (rel, en, name) => {
    expect(copy_name(rel, en)).toBe(name);
  });

  it("saves the editor's text as a copy, opens it as saved at the writer's caret dropping the old edits, and clears the banner", async () => {
    const h = await started();
    const chapter = await open_chapter(h);
    chapter.caret_at = 5;
    chapter.dirty = true;
    chapter.options.hooks.status("failed");
    h.controller.setError("READ_ONLY");
    const shown: string[] = [];
    h.controller.statusChanges.subscribe(() => shown.push(h.controller.status));
    await h.controller.dirtyCopy();
    expect(h.commands.named("mutate").at(-1)).toEqual({ op: { kind: "copyDraft", dir: VOLUME, name: "第一章-副本", text: "未保存的正文" } });
    expect(chapter.log.filter(([name]) => name === "flush")).toEqual([]);
    expect(h.controller.doc).toEqual({ root: "managed", rel: "卷一/第一章-副本.md" });
    expect(h.store.getItem('penwick11.caret.["managed","卷一/第一章-副本.md"]')).toBe("5");
    expect([h.controller.error, shown]).toEqual(["", ["saved"]]);
  });

  it.each([true, false])("gives the copy the title line of the manuscript copied (%s), and none of its style bands", async (title_line) => {
    const h = await started();
    h.commands
      .on("read_typesetting", () => ({ styles: { size: [{ from: 0, to: 2, value: 22 }] }, token: "t", titleLine: title_line }))
      .on("save_typesetting", () => "t2");
    await open_chapter(h);
    await h.controller.dirtyCopy();
    const copy = { root: "managed", rel: "卷一/第一章-副本.md" };
    const kept = title_line ? [{ at: copy, revision: "0".repeat(64), token: null, styles: {}, titleLine: true }] : [];
    expect([h.commands.named("save_typesetting"), h.controller.doc, h.controller.error]).toEqual([kept, copy, ""]);
  });
});

describe("the banner of a failed save", () => {
  it("goes once a save succeeds, unless a later failure replaced it", async () => {
    const h = await started();
    const { hooks } = (await open_chapter(h)).options;
    hooks.error("READ_ONLY");
    expect(h.controller.error).toBe("READ_ONLY");
    hooks.recovered("READ_ONLY");
    expect(h.controller.error).toBe("");
    hooks.error("READ_ONLY");
    h.controller.setError("NAME_EXISTS");
    hooks.recovered("READ_ONLY");
    expect(h.controller.error).toBe("NAME_EXISTS");
  });
});

describe("quitting", () => {
  it("flushes, freezes, flushes again, keeps the caret and closes the window", async () => {
    const h = await started();
    h.events.get("writer-quit")?.(null);
    await settled(h.controller);
    expect(h.editors[0].log.slice(1)).toEqual([["flush"], ["freeze", true], ["flush"], ["persistPosition"]]);
    expect(h.commands.named("window_action")).toEqual([{ action: "close" }]);
  });

  it("says at once that it saves, also behind earlier work, and says what holds when the quit fails", async () => {
    const h = await started();
    const editor = h.editors[0];
    editor.flush_failure = "CONFLICT";
    let release = () => undefined as void;
    const earlier = new Promise<void>((resolve) => (release = resolve));
    void h.controller.queue(() => earlier);
    h.events.get("writer-quit")?.(null);
    expect(h.controller.status).toBe("saving");
    release();
    await settled(h.controller);
    expect(h.controller.status).not.toBe("saving");
  });

  it("saves what holds still held in the open manuscript, waiting for none of them to end", async () => {
    const h = await started();
    h.input.hold();
    h.input.held = ["晚"];
    await h.controller.quit();
    expect(h.editors[0].log.slice(1)).toEqual([["type", "晚"], ["flush"], ["freeze", true], ["flush"], ["persistPosition"]]);
    expect([h.input.open, h.commands.named("window_action")]).toEqual([1, [{ action: "close" }]]);
  });

  it("saves what the window took before it runs, after the step a click among it started", async () => {
    const h = await started();
    let window_settled = () => undefined as void;
    h.window_input.settled = new Promise<void>((resolve) => (window_settled = resolve));
    const quitting = h.controller.quit();
    await tick();
    expect(h.editors[0].log.slice(1)).toEqual([]);
    // A click on another manuscript, taken by the window after the quit was asked for, reaches the page.
    h.controller.select(CHAPTER, false);
    window_settled();
    await quitting;
    expect(h.controller.doc).toEqual(CHAPTER);
    expect(h.editors[1].log.slice(-4)).toEqual([["flush"], ["freeze", true], ["flush"], ["persistPosition"]]);
    expect(h.commands.named("window_action")).toEqual([{ action: "close" }]);
  });

  it("leaves the window open and the document editable while saving fails", async () => {
    const h = await started();
    h.editors[0].flush_failure = "CONFLICT";
    h.events.get("window:close-requested")?.(null);
    await settled(h.controller);
    expect(h.commands.named("window_action")).toEqual([]);
    expect(h.controller.error).toBe("CONFLICT");
    expect(h.editors[0].log.filter(([name]) => name === "freeze")).toEqual([]);
  });

  it("unfreezes when the second flush fails", async () => {
    const h = await started();
    const editor = h.editors[0];
    editor.flush = async () => {
      editor.log.push(["flush"]);
      if (editor.log.some(([name]) => name === "freeze")) throw new Error("READ_ONLY");
    };
    await h.controller.quit();
    expect(editor.log.slice(1)).toEqual([["flush"], ["freeze", true], ["flush"], ["freeze", false]]);
    expect(h.commands.named("window_action")).toEqual([]);
  });
});

describe("file drops", () => {
  it.each<[string, TreeHit | null, Item]>([
    ["a folder row imports into that folder", { item: VOLUME, folder: true, before: false }, VOLUME],
    ["a document row imports into its folder", { item: CHAPTER, folder: false, before: false }, VOLUME],
    ["outside the tree imports into the current folder", null, { root: "m2", rel: "b" }],
  ])("%s", async (_, target, dir) => {
    const h = await started();
    h.controller.setDirectory({ root: "m2", rel: "b" });
    h.hit.value = target;
    h.events.get("writer-files-dropped")?.([300, 120]);
    await h.controller.queue(async () => undefined);
    expect(h.hit.seen).toEqual([[150, 60]]);
    expect(h.commands.named("collect_drop")).toEqual([{ dir, en: false }]);
    expect(h.editors[0].log.filter(([name]) => name === "flush").length).toBe(2);
    // The open manuscript takes what is typed meanwhile: nothing is held for the drop.
    expect(h.input.begun).toBe(0);
  });

  it("a drop without a position imports into the current folder", async () => {
    const h = await started();
    h.controller.setDirectory({ root: "m2", rel: "b" });
    h.events.get("writer-files-dropped")?.([null, null]);
    await h.controller.queue(async () => undefined);
    expect(h.hit.seen).toEqual([]);
    expect(h.commands.named("collect_drop")).toEqual([{ dir: { root: "m2", rel: "b" }, en: false }]);
  });
});

describe("folders", () => {
  it("expands every ancestor of a deep folder and stores the set", async () => {
    const { controller, store } = harness();
    controller.setDirectory({ root: "m2", rel: "a/b/c" });
    expect(JSON.parse(store.getItem("penwick11.expanded") ?? "[]")).toEqual(['["managed",""]', '["m2",""]', '["m2","a"]', '["m2","a/b"]', '["m2","a/b/c"]']);
    controller.toggle({ root: "m2", rel: "a" });
    expect(controller.opened.has('["m2","a"]')).toBe(false);
  });

  it("starts from the stored expanded set", () => {
    const { controller } = harness(new MemoryStore({ "penwick11.expanded": '["[\\"m2\\",\\"\\"]"]' }));
    expect([...controller.opened]).toEqual(['["m2",""]']);
  });
});
