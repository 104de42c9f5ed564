import { describe, expect, it } from "vitest";
import type { Change, Materials } from "../client/records";
import { FakeCommands } from "../testing/fake_commands";
import { MemoryStore } from "../testing/memory_store";
import { draft_key } from "./idea_draft";
import { MaterialsModel, STALE_IDEA } from "./materials_model";
import type { MaterialsKind } from "./records";

const REVISION = "r".repeat(64);

function materials(fields: Partial<Materials> = {}): Materials {
  return { notes: [], tags: {}, trash: {}, revision: REVISION, ...fields };
}

/** A library whose `materials` answer follows what the test sets; `mutate` answers at once unless held. */
function library(initial: Partial<Materials> = {}) {
  const state = { current: materials(initial) };
  const commands = new FakeCommands().on("materials", () => structuredClone(state.current)).on("mutate", () => null);
  return { state, commands, store: new MemoryStore(), events: new EventTarget() };
}

type Library = ReturnType<typeof library>;

function page(lib: Library, kind: MaterialsKind = "notes", root = "managed") {
  const model = new MaterialsModel({
    kind,
    root,
    title: "文稿箱",
    call: lib.commands.call,
    change: async (change) => void (await lib.commands.call("mutate", { op: change })),
    store: lib.store,
    events: lib.events,
  });
  const stop = model.start();
  return { model, stop };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

/** A page of the root that goes away while it saves `text` as a new idea, the save held. */
async function leave_while_saving(lib: Library, text: string) {
  const leaving = page(lib);
  await settle();
  leaving.model.type_idea(text);
  lib.commands.hold("mutate");
  const saving = leaving.model.save_idea();
  leaving.stop();
  return { saving };
}
const sent = (lib: Library) => lib.commands.named("mutate").map((args) => args.op as Change);

describe("ideas", () => {
  it("sends one note for two quick saves, trimmed, and then forgets the draft", async () => {
    const lib = library();
    const { model } = page(lib);
    await settle();
    model.type_idea("  雨夜的来信 ");
    expect(lib.store.getItem(draft_key("managed"))).toBe(JSON.stringify({ text: "  雨夜的来信 " }));
    const first = model.save_idea();
    const second = model.save_idea();
    await Promise.all([first, second]);
    expect(sent(lib)).toEqual([{ kind: "note", root: "managed", text: "雨夜的来信" }]);
    expect(model.state.draft).toEqual({ text: "" });
    expect(lib.store.getItem(draft_key("managed"))).toBeNull();
  });

  it("sends nothing for an edit of an idea that changed, offers a new idea, and appends on the next save", async () => {
    const lib = library({ notes: ["别处改过"] });
    lib.store.setItem(draft_key("managed"), JSON.stringify({ text: "改过的念头", index: 0, original: "旧的念头" }));
    const { model } = page(lib);
    await settle();
    await model.save_idea();
    expect(sent(lib)).toEqual([]);
    expect(model.state.error).toBe(STALE_IDEA);
    expect(model.state.draft).toEqual({ text: "改过的念头" });
    await model.save_idea();
    expect(sent(lib)).toEqual([{ kind: "note", root: "managed", text: "改过的念头" }]);
  });

  it("keeps the draft and reloads when the store says the idea changed", async () => {
    const lib = library({ notes: ["甲"] });
    const { model } = page(lib);
    await settle();
    model.choose_idea(0);
    model.type_idea("甲乙");
    lib.commands.fail("mutate", "IDEA_CHANGED");
    lib.state.current = materials({ notes: ["丙"] });
    await model.save_idea();
    expect(sent(lib)).toEqual([{ kind: "note", root: "managed", index: 0, text: "甲乙", expected: "甲" }]);
    expect(model.state.error).toBe("IDEA_CHANGED");
    expect(model.state.materials?.notes).toEqual(["丙"]);
    expect(model.state.draft).toEqual({ text: "甲乙", index: 0, original: "甲" });
    expect(model.state.busy).toBe(false);
  });

  it("moves the draft with its idea when an idea above it is deleted, and drops it when its own idea is", async () => {
    const lib = library({ notes: ["一", "二", "三"] });
    const { model } = page(lib);
    await settle();
    model.choose_idea(2);
    model.type_idea("三，改");
    model.ask_delete(0);
    lib.state.current = materials({ notes: ["二", "三"] });
    await model.confirm_delete();
    expect(sent(lib)).toEqual([{ kind: "note", root: "managed", index: 0, expected: "一" }]);
    expect(model.state.draft).toEqual({ text: "三，改", index: 1, original: "三" });
    expect(model.state.deleting).toBeNull();
    model.ask_delete(1);
    lib.state.current = materials({ notes: ["二"] });
    await model.confirm_delete();
    expect(model.state.draft).toEqual({ text: "" });
  });

  it("finds the draft again in a page built anew, edit included", async () => {
    const lib = library({ notes: ["旧"] });
    const first = page(lib);
    await settle();
    first.model.choose_idea(0);
    first.model.type_idea("旧，续写");
    first.stop();
    const again = page(lib);
    expect(again.model.state.draft).toEqual({ text: "旧，续写", index: 0, original: "旧" });
    expect(page(lib, "notes", "m2").model.state.draft).toEqual({ text: "" });
  });

  it("finishes a save whose page went away: the stored draft and the root's other page lose what was saved, and that page reloads", async () => {
    const lib = library();
    const { saving } = await leave_while_saving(lib, "半路的念头");
    const other = page(lib);
    const trash = page(lib, "trash");
    await settle();
    expect(other.model.state.draft).toEqual({ text: "半路的念头" });
    other.model.type_idea("半路的念头，续");
    const loads = lib.commands.named("materials").length;
    lib.state.current = materials({ notes: ["半路的念头"] });
    lib.commands.release("mutate", () => null);
    await saving;
    await settle();
    expect(lib.store.getItem(draft_key("managed"))).toBe(JSON.stringify({ text: "，续" }));
    expect(other.model.state.draft).toEqual({ text: "，续" });
    expect(other.model.state.materials?.notes).toEqual(["半路的念头"]);
    expect(lib.commands.named("materials").length).toBe(loads + 1);
    expect(trash.model.state.draft).toEqual({ text: "" });
  });

  it("takes off a new idea's composer only what was saved, and saves what was typed since, asked during the save, after it", async () => {
    const lib = library();
    const { model } = page(lib);
    await settle();
    model.type_idea("山川");
    lib.commands.hold("mutate");
    const first = model.save_idea();
    model.type_idea("山川春风");
    const second = model.save_idea();
    model.type_idea("山川春风明月");
    expect(sent(lib)).toHaveLength(1);
    lib.state.current = materials({ notes: ["山川", "春风"] });
    lib.commands.release("mutate", () => null);
    await Promise.all([first, second]);
    expect(sent(lib)).toEqual([
      { kind: "note", root: "managed", text: "山川" },
      { kind: "note", root: "managed", text: "春风" },
    ]);
    expect(model.state.draft).toEqual({ text: "明月" });
    expect(lib.store.getItem(draft_key("managed"))).toBe(JSON.stringify({ text: "明月" }));
  });

  it("keeps a word typed again while it is saved", async () => {
    const lib = library();
    const { model } = page(lib);
    await settle();
    model.type_idea("山川");
    lib.commands.hold("mutate");
    const saving = model.save_idea();
    model.type_idea("山川山川");
    lib.commands.release("mutate", () => null);
    await saving;
    expect(model.state.draft).toEqual({ text: "山川" });
  });

  it("takes what was saved off the stored draft also when no page of the root is shown", async () => {
    const lib = library();
    const { saving } = await leave_while_saving(lib, "半路的念头");
    lib.commands.release("mutate", () => null);
    await saving;
    expect(lib.store.getItem(draft_key("managed"))).toBeNull();
  });

  it("sends nothing for a draft that another page of the root is saving", async () => {
    const lib = library();
    const { saving } = await leave_while_saving(lib, "半路的念头");
    const other = page(lib);
    await settle();
    await other.model.save_idea();
    lib.commands.release("mutate", () => null);
    await saving;
    expect(sent(lib)).toEqual([{ kind: "note", root: "managed", text: "半路的念头" }]);
  });

  it("keeps an edited idea whole in the composer with what was saved as its original, so each save changes it in place", async () => {
    const lib = library({ notes: ["原"] });
    const { model } = page(lib);
    await settle();
    model.choose_idea(0);
    model.type_idea("原一");
    lib.commands.hold("mutate");
    const first = model.save_idea();
    model.type_idea("原一二");
    const second = model.save_idea();
    model.type_idea("原一二三");
    lib.state.current = materials({ notes: ["原一二"] });
    lib.commands.release("mutate", () => null);
    await Promise.all([first, second]);
    expect(model.state.draft).toEqual({ text: "原一二三", index: 0, original: "原一二" });
    expect(JSON.parse(lib.store.getItem(draft_key("managed")) ?? "null")).toEqual(model.state.draft);
    lib.state.current = materials({ notes: ["原一二三"] });
    await model.save_idea();
    expect(sent(lib)).toEqual([
      { kind: "note", root: "managed", index: 0, text: "原一", expected: "原" },
      { kind: "note", root: "managed", index: 0, text: "原一二", expected: "原一" },
      { kind: "note", root: "managed", index: 0, text: "原一二三", expected: "原一二" },
    ]);
    expect(model.state.draft).toEqual({ text: "原一二三", index: 0, original: "原一二三" });
  });

});

describe("loading", () => {
  it("shows a failed first load unchanged and drops answers that come after the page went away", async () => {
    const lib = library();
    lib.commands.fail("materials", "UNKNOWN_ROOT");
    const failed = page(lib);
    await settle();
    expect(failed.model.state).toMatchObject({ error: "UNKNOWN_ROOT", materials: null });

    const late = library();
    late.commands.hold("materials");
    const gone = page(late);
    gone.stop();
    late.commands.release("materials", () => materials({ notes: ["迟到"] }));
    await settle();
    expect(gone.model.state.materials).toBeNull();
  });
});

describe("tags", () => {
  const at = { root: "managed", rel: "a.md" };

  it("adds the trimmed tag to the open document and takes it off the field after the reload, the root's idea draft left alone", async () => {
    const lib = library();
    lib.store.setItem(draft_key("managed"), JSON.stringify({ text: "念头" }));
    const { model } = page(lib, "tags");
    await settle();
    model.type_tag("  伏笔 ");
    lib.state.current = materials({ tags: { "a.md": ["伏笔"] } });
    await model.add_tag(at);
    expect(sent(lib)).toEqual([{ kind: "tag", at, tag: "伏笔", remove: false }]);
    expect(model.state.newTag).toBe("");
    expect(lib.store.getItem(draft_key("managed"))).toBe(JSON.stringify({ text: "念头" }));
    await model.remove_tag("a.md", "伏笔");
    expect(sent(lib)[1]).toEqual({ kind: "tag", at, tag: "伏笔", remove: true });
  });

  // What the field holds when the change is answered, and after the reload.
  it.each([
    ["a word typed after it", "北京 gushi ", "gushi "],
    ["a start changed meanwhile", "北故事", "北故事"],
    ["the field emptied meanwhile", "", ""],
  ])("keeps %s while the tag goes in", async (_, typed, kept) => {
    const lib = library();
    const { model } = page(lib, "tags");
    await settle();
    model.type_tag("北京 ");
    lib.commands.hold("mutate");
    const adding = model.add_tag(at);
    model.type_tag(typed);
    lib.commands.release("mutate", () => null);
    await adding;
    expect(sent(lib)).toEqual([{ kind: "tag", at, tag: "北京", remove: false }]);
    expect(model.state.newTag).toBe(kept);
  });

  it("leaves a composition open at the reload alone, and takes the tag off once it ends", async () => {
    const lib = library();
    const { model } = page(lib, "tags");
    await settle();
    model.type_tag("北京");
    lib.commands.hold("mutate");
    const adding = model.add_tag(at);
    model.composition_start();
    model.type_tag("北京gu");
    lib.commands.release("mutate", () => null);
    await adding;
    expect(model.state.newTag).toBe("北京gu");
    model.type_tag("北京gushi");
    model.composition_end("北京故事");
    expect(model.state.newTag).toBe("故事");
    model.composition_start();
    model.composition_end("故事书");
    expect(model.state.newTag).toBe("故事书");
  });

  it("adds each tag asked while the one before goes in, after it, with only what was typed since", async () => {
    const lib = library();
    const { model } = page(lib, "tags");
    await settle();
    model.type_tag("中国");
    lib.commands.hold("mutate");
    const first = model.add_tag(at);
    model.type_tag("中国世界 ");
    const second = model.add_tag(at);
    model.type_tag("中国世界 北京");
    expect(sent(lib)).toHaveLength(1);
    lib.commands.hold("mutate");
    lib.commands.release("mutate", () => null);
    await first;
    expect(model.state.newTag).toBe("世界 北京");
    lib.commands.release("mutate", () => null);
    await second;
    expect(sent(lib).map((change) => change.kind === "tag" && change.tag)).toEqual(["中国", "世界"]);
    expect(model.state).toMatchObject({ newTag: "北京", busy: false });
  });

  it("takes a tag that went in off the field also when the list could not be reloaded after it", async () => {
    const lib = library();
    const { model } = page(lib, "tags");
    await settle();
    model.type_tag("北京");
    lib.commands.hold("materials");
    const adding = model.add_tag(at);
    model.type_tag("北京故事");
    await settle();
    lib.commands.release("materials", () => {
      throw new Error("ACCESS: 只读");
    });
    await adding;
    expect(model.state).toMatchObject({ newTag: "故事", error: "ACCESS: 只读" });
  });

  it("keeps the whole field when a tag could not go in, and drops the tags asked after it", async () => {
    const lib = library();
    const { model } = page(lib, "tags");
    await settle();
    model.type_tag("北京");
    lib.commands.hold("mutate");
    const first = model.add_tag(at);
    model.type_tag("北京故事");
    const second = model.add_tag(at);
    lib.commands.release("mutate", () => {
      throw new Error("ACCESS: 只读");
    });
    await Promise.all([first, second]);
    expect(sent(lib)).toHaveLength(1);
    expect(model.state).toMatchObject({ newTag: "北京故事", error: "ACCESS: 只读", busy: false });
    await model.add_tag(at);
    expect(sent(lib)[1]).toMatchObject({ tag: "北京故事" });
  });
});

describe("a composition open in the field", () => {
  it.each<[string, MaterialsKind, (model: MaterialsModel) => Promise<void>]>([
    ["the tag field", "tags", (model) => model.add_tag({ root: "managed", rel: "a.md" })],
    ["the ideas composer", "notes", (model) => model.save_idea()],
  ])("sends nothing from %s, its passing text included", async (_, kind, ask) => {
    const lib = library();
    const { model } = page(lib, kind);
    await settle();
    model.composition_start();
    if (kind === "tags") model.type_tag("北京gu");
    else model.type_idea("北京gu");
    await ask(model);
    expect(sent(lib)).toEqual([]);
  });
});

describe("trash", () => {
  const trash = { k1: "卷一/第一章.md", k2: "旧稿" };

  it("shows TRASH_CHANGED, closes the confirmation and reloads when emptying meets a changed trash", async () => {
    const lib = library({ trash });
    const { model } = page(lib, "trash");
    await settle();
    expect(model.ask_purge(["k1", "k2"], true)).toBe(true);
    expect(model.state.purge).toEqual({ keys: ["k1", "k2"], revision: REVISION, label: "文稿箱", all: true });
    lib.commands.fail("mutate", "TRASH_CHANGED");
    lib.state.current = materials({ trash: { k2: "旧稿" }, revision: "s".repeat(64) });
    await model.confirm_purge();
    expect(sent(lib)).toEqual([{ kind: "purgeTrash", root: "managed", keys: ["k1", "k2"], revision: REVISION }]);
    expect(model.state).toMatchObject({ error: "TRASH_CHANGED", purge: null, busy: false });
    expect(model.state.materials?.trash).toEqual({ k2: "旧稿" });
  });

  it("opens no confirmation without a revision", async () => {
    const lib = library({ trash, revision: null });
    const { model } = page(lib, "trash");
    await settle();
    expect(model.ask_purge(["k1"], false)).toBe(false);
    expect(model.state.purge).toBeNull();
  });

  it("keeps the selected entry only while the reloaded trash still has it", async () => {
    const lib = library({ trash });
    const { model } = page(lib, "trash");
    await settle();
    model.toggle("k2");
    await model.restore("k1");
    expect(model.state.selected).toBe("k2");
    lib.state.current = materials({ trash: { k1: trash.k1 } });
    await model.restore("k2");
    expect(sent(lib)).toEqual([
      { kind: "restore", root: "managed", key: "k1" },
      { kind: "restore", root: "managed", key: "k2" },
    ]);
    expect(model.state.selected).toBeNull();
  });
});
