import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeCommands } from "../testing/fake_commands";
import { type Changes, changes_record, empty_changes } from "./changes";
import { MapSession, TITLE_PAUSE_MS } from "./map_session";

const SCOPE = { root: "managed", rel: "" };
const EMPTY = changes_record(empty_changes());
const labelled = (changes: Changes, id: string, label: string): Changes => ({ ...changes, labels: new Map(changes.labels).set(id, label) });

interface Harness {
  commands: FakeCommands;
  session: MapSession;
  blocked: boolean[];
}

async function loaded_session(commands = new FakeCommands(), stored: { revision: string | null; changes: object } = { revision: null, changes: EMPTY }): Promise<Harness> {
  let revision = 0;
  commands.on("load_diagram", () => stored).on("save_diagram", () => `rev-${++revision}`);
  const blocked: boolean[] = [];
  const session = new MapSession({ call: commands.call, scope: SCOPE, key: '["book",""]', blocked: (flag) => blocked.push(flag) });
  await session.start();
  return { commands, session, blocked };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const saves = (commands: FakeCommands) => commands.named("save_diagram");

describe("saving a map", () => {
  it("sends no revision for a new map, then the revision each answer gave", async () => {
    const { commands, session, blocked } = await loaded_session();
    session.commit(labelled(session.state.changes, "A", "一"));
    await settle();
    session.commit(labelled(session.state.changes, "A", "二"));
    await settle();
    expect(saves(commands).map((args) => [args.revision, (args.changes as { labels: object }).labels])).toEqual([
      [null, { A: "一" }],
      ["rev-1", { A: "二" }],
    ]);
    expect(blocked).toEqual([true, false, true, false]);
  });

  it("sends the changes made during a save in exactly one more save, the newer value", async () => {
    const { commands, session } = await loaded_session();
    commands.hold("save_diagram");
    session.commit(labelled(session.state.changes, "A", "一"));
    session.commit(labelled(session.state.changes, "A", "二"));
    session.commit(labelled(session.state.changes, "A", "三"));
    commands.release("save_diagram", () => "rev-1");
    await settle();
    expect(saves(commands).map((args) => (args.changes as { labels: object }).labels)).toEqual([{ A: "一" }, { A: "三" }]);
    expect(session.state.saving).toBe(false);
  });

  it("ignores changes before the map is loaded", async () => {
    const commands = new FakeCommands().fail("load_diagram", "MAP_FORMAT");
    const session = new MapSession({ call: commands.call, scope: SCOPE, key: "k", blocked: () => {} });
    await session.start();
    session.commit(labelled(empty_changes(), "A", "一"));
    expect(session.state).toMatchObject({ loaded: false, error: "MAP_FORMAT" });
    expect(saves(commands)).toEqual([]);
  });
});

describe("a failed save", () => {
  async function conflicted(): Promise<Harness> {
    const harness = await loaded_session(undefined, { revision: "r0", changes: { ...EMPTY, labels: { A: "磁盘" } } });
    harness.commands.fail("save_diagram", "CONFLICT");
    harness.session.commit(labelled(harness.session.state.changes, "A", "本地"));
    await settle();
    return harness;
  }

  it("keeps the host blocked and the adjustments shown", async () => {
    const { session, blocked } = await conflicted();
    expect(blocked).toEqual([true]);
    expect(session.state.error).toBe("CONFLICT");
    expect(session.state.changes.labels.get("A")).toBe("本地");
    expect(session.unsaved).toBe(true);
  });

  it("Retry sends the newest adjustments with the last known revision", async () => {
    const { commands, session, blocked } = await conflicted();
    commands.on("save_diagram", () => "r1");
    await session.save_loop();
    expect(saves(commands).at(-1)).toMatchObject({ revision: "r0", changes: { labels: { A: "本地" } } });
    expect(session.state.error).toBe("");
    expect(blocked.at(-1)).toBe(false);
  });

  it("Discard takes the file's adjustments and unblocks", async () => {
    const { commands, session, blocked } = await conflicted();
    commands.on("load_diagram", () => ({ revision: "r5", changes: { ...EMPTY, labels: { A: "别处" } } }));
    await session.discard();
    expect(session.state).toMatchObject({ loaded: true, error: "" });
    expect(session.state.changes.labels.get("A")).toBe("别处");
    expect(session.unsaved).toBe(false);
    expect(blocked.at(-1)).toBe(false);
    commands.on("save_diagram", () => "r6");
    session.commit(labelled(session.state.changes, "A", "再改"));
    await settle();
    expect(saves(commands).at(-1)?.revision).toBe("r5");
  });

  it.each(["INVALID_PATH", "MAP_FORMAT", "ACCESS"])("Discard whose reload fails with %s still discards and leaves the map unloaded", async (code) => {
    const { commands, session, blocked } = await conflicted();
    commands.fail("load_diagram", code);
    await session.discard();
    expect(session.state).toMatchObject({ loaded: false, error: code });
    expect(session.state.changes.labels.get("A")).toBe("磁盘");
    expect(session.unsaved).toBe(false);
    expect(blocked.at(-1)).toBe(false);
    session.commit(labelled(session.state.changes, "A", "不再保存"));
    expect(saves(commands)).toHaveLength(1);
  });
});

describe("title edits", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());
  const A = { id: "A", label: "旧名" };

  async function typing(): Promise<Harness> {
    const harness = await loaded_session();
    harness.session.show_selected("A", "旧名");
    return harness;
  }

  it("commits after a pause without typing and blocks from the first keystroke", async () => {
    const { commands, session, blocked } = await typing();
    session.type_title("新", A);
    expect(blocked).toEqual([true]);
    vi.advanceTimersByTime(TITLE_PAUSE_MS - 1);
    session.type_title("新名", A);
    vi.advanceTimersByTime(TITLE_PAUSE_MS - 1);
    expect(saves(commands)).toEqual([]);
    vi.advanceTimersByTime(1);
    await vi.runAllTimersAsync();
    expect(saves(commands).map((args) => (args.changes as { labels: object }).labels)).toEqual([{ A: "新名" }]);
    expect(blocked.at(-1)).toBe(false);
  });

  it("starts no timer during a composition; its end does", async () => {
    const { commands, session } = await typing();
    session.composition_start();
    session.type_title("xin", A);
    expect(vi.getTimerCount()).toBe(0);
    session.composition_end("新", A);
    expect(vi.getTimerCount()).toBe(1);
    await vi.runAllTimersAsync();
    expect(saves(commands)).toHaveLength(1);
  });

  it("writes the title at each pause and leaves the field as typed until the writer leaves it", async () => {
    const { commands, session } = await typing();
    const pause = async (label?: string) => {
      await vi.advanceTimersByTimeAsync(TITLE_PAUSE_MS);
      // The map draws the label written, and tells the field.
      if (label !== undefined) session.show_selected("A", label);
    };
    session.type_title("新名 ", A);
    await pause("新名");
    expect(session.state.title).toBe("新名 ");
    session.type_title("新名 二", A);
    await pause("新名 二");
    session.type_title("", A);
    await pause();
    expect(session.state.title).toBe("");
    await vi.runAllTimersAsync();
    expect(saves(commands).map((args) => (args.changes as { labels: object }).labels)).toEqual([{ A: "新名" }, { A: "新名 二" }]);
    session.commit_title();
    expect(session.state.title).toBe("新名 二");
  });

  it("shows another node's label as it is, though the field holds it with the space typed for the node before", async () => {
    const { session } = await typing();
    session.type_title("新名 ", A);
    await vi.advanceTimersByTimeAsync(TITLE_PAUSE_MS);
    session.show_selected("A", "新名");
    expect(session.state.title).toBe("新名 ");
    session.show_selected("B", "新名");
    expect(session.state.title).toBe("新名");
  });

  it.each([
    ["blanks", "   "],
    ["the same label", " 旧名 "],
  ])("writes nothing for %s and restores the field", async (_, text) => {
    const { commands, session, blocked } = await typing();
    session.type_title(text, A);
    session.commit_title();
    expect(session.state.title).toBe("旧名");
    expect(saves(commands)).toEqual([]);
    expect(blocked).toEqual([true, false]);
  });
});
