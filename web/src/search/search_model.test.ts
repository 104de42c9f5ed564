import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Hit, Item, SearchResult } from "../client/records";
import { type SearchKind, SearchModel, excerpt_parts, scroll_to_show } from "./search_model";

const DOC: Item = { root: "managed", rel: "卷一/第一章.md" };
const FOLDER: Item = { root: "managed", rel: "卷一" };
const hit = (at: number): Hit => ({ item: DOC, at, excerpt: `…雨${at}…` });
const page = (total: number, from: number, count: number): SearchResult => ({ total, hits: Array.from({ length: count }, (_, i) => hit(from + i)) });

interface Pending {
  args: { at: Item; query: string; offset: number };
  answer: (result: SearchResult) => void;
  fail: (failure: Error) => void;
}

/** A model over a fake command whose answers the test gives, one call at a time. */
function pane(kind: SearchKind = "search", doc: Item | null = DOC) {
  const calls: Pending[] = [];
  const log: unknown[][] = [];
  const landing: { value: boolean | Error } = { value: true };
  const model = new SearchModel(kind, doc, FOLDER, {
    find: (args) => new Promise((answer, fail) => calls.push({ args, answer, fail })),
    flush: async () => void log.push(["flush"]),
    mark: (query) => log.push(["mark", query]),
    jump: async (target, query) => {
      log.push(["jump", target.at, query]);
      if (landing.value instanceof Error) throw landing.value;
      return landing.value;
    },
    set_timer: (step, ms) => setTimeout(step, ms),
    clear_timer: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
  });
  const answer = async (result: SearchResult) => {
    calls[calls.length - 1].answer(result);
    await vi.runAllTimersAsync();
  };
  return { model, calls, log, landing, answer, args: () => calls.map((call) => call.args) };
}

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers());

describe("running a search", () => {
  it("sends one call 180 ms after the last of three quick keys, after the flush", async () => {
    const { model, args, log } = pane();
    for (const typed of ["雨", "雨夜", "雨夜中"]) {
      model.type(typed);
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(args()).toEqual([]);
    await vi.advanceTimersByTimeAsync(80);
    expect(args()).toEqual([{ at: { root: "managed", rel: "" }, query: "雨夜中", offset: 0 }]);
    expect(log.at(-1)).toEqual(["flush"]);
    expect(model.state.searching).toBe(true);
  });

  it("waits for the end of a composition", async () => {
    const { model, args } = pane();
    model.compose(true);
    model.type("yu");
    await vi.advanceTimersByTimeAsync(500);
    expect(args()).toEqual([]);
    model.type("雨");
    model.compose(false);
    await vi.advanceTimersByTimeAsync(180);
    expect(args().map((call) => call.query)).toEqual(["雨"]);
  });

  it("sends nothing for an empty query and clears what was shown", async () => {
    const { model, args, answer } = pane();
    model.type("雨");
    await vi.advanceTimersByTimeAsync(180);
    await answer(page(1, 0, 1));
    model.type("");
    await vi.advanceTimersByTimeAsync(500);
    expect(args()).toHaveLength(1);
    expect([model.state.result, model.state.searching]).toEqual([null, false]);
  });

  it("drops a late answer once the query changed, and shows a failure's text raw", async () => {
    const { model, calls, answer } = pane();
    model.type("雨");
    await vi.advanceTimersByTimeAsync(180);
    model.type("雪");
    calls[0].answer(page(3, 0, 3));
    await vi.advanceTimersByTimeAsync(180);
    expect(model.state.result).toBeNull();
    calls[1].fail(new Error("QUERY_LENGTH"));
    await vi.runAllTimersAsync();
    expect([model.state.error, model.state.searching, model.state.result]).toEqual(["QUERY_LENGTH", false, null]);
    await answer(page(0, 0, 0));
  });

  it("marks the query in the editor with the answer, and clears the mark on the next run and on close", async () => {
    const { model, log, answer } = pane();
    model.type("雨");
    await vi.advanceTimersByTimeAsync(180);
    await answer(page(1, 0, 1));
    expect(log.filter(([step]) => step === "mark")).toEqual([["mark", ""], ["mark", "雨"]]);
    model.close();
    expect(log.at(-1)).toEqual(["mark", ""]);
  });
});

describe("scopes", () => {
  it.each([
    ["find", DOC, "doc"],
    ["find", null, "root"],
    ["search", DOC, "root"],
  ] as const)("%s with document %j starts in %s", (kind, doc, scope) => {
    expect(pane(kind, doc).model.state.scope).toBe(scope);
  });

  it("searches the document, the folder or the root; a closed document sends the scope back to the root", async () => {
    const { model, args } = pane("find");
    model.type("雨");
    await vi.advanceTimersByTimeAsync(180);
    model.set_scope("folder");
    await vi.advanceTimersByTimeAsync(180);
    model.set_scope("doc");
    await vi.advanceTimersByTimeAsync(180);
    model.set_doc(null);
    await vi.advanceTimersByTimeAsync(180);
    expect(args().map((call) => call.at)).toEqual([DOC, FOLDER, DOC, { root: "managed", rel: "" }]);
    expect(model.state.scope).toBe("root");
  });
});

describe("pages of hits", () => {
  it("loads 400 matches as 150, 150 and 100", async () => {
    const { model, args, answer } = pane();
    model.type("雨");
    await vi.advanceTimersByTimeAsync(180);
    await answer(page(400, 0, 150));
    void model.more();
    void model.more();
    await vi.advanceTimersByTimeAsync(0);
    await answer(page(400, 150, 150));
    void model.more();
    await vi.advanceTimersByTimeAsync(0);
    await answer(page(400, 300, 100));
    await model.more();
    expect(args().map((call) => call.offset)).toEqual([0, 150, 300]);
    expect(model.state.result?.hits.map((h) => h.at)).toEqual(Array.from({ length: 400 }, (_, i) => i));
  });

  it("starts over from offset 0 when the total changed between pages", async () => {
    const { model, args, answer } = pane();
    model.type("雨");
    await vi.advanceTimersByTimeAsync(180);
    await answer(page(400, 0, 150));
    void model.more();
    await vi.advanceTimersByTimeAsync(0);
    await answer(page(401, 150, 150));
    expect(args().map((call) => call.offset)).toEqual([0, 150, 0]);
    expect(model.state.result).toBeNull();
  });
});

describe("choosing hits", () => {
  it("arrow keys wrap around, Enter opens the selected hit or the first", async () => {
    const { model, log, answer } = pane();
    expect(model.key("ArrowDown")).toBe(false);
    model.type("雨");
    await vi.advanceTimersByTimeAsync(180);
    await answer(page(3, 0, 3));
    const moves = ["ArrowUp", "ArrowDown", "ArrowDown", "ArrowUp", "ArrowUp"].map((key) => (model.key(key), model.state.selected));
    expect(moves).toEqual([2, 0, 1, 0, 2]);
    model.key("Enter");
    await vi.runAllTimersAsync();
    expect(log.at(-1)).toEqual(["jump", 2, "雨"]);
  });

  it("a stale hit searches again; a failed opening shows its text", async () => {
    const { model, args, landing, answer } = pane();
    model.type("雨");
    await vi.advanceTimersByTimeAsync(180);
    await answer(page(2, 0, 2));
    landing.value = false;
    await model.open_hit(1);
    await vi.advanceTimersByTimeAsync(180);
    expect(args().map((call) => call.offset)).toEqual([0, 0]);
    await answer(page(2, 0, 2));
    landing.value = new Error("请选择普通文稿文件");
    await model.open_hit(0);
    expect([model.state.error, model.state.selected]).toEqual(["请选择普通文稿文件", 0]);
  });
});

describe("helpers", () => {
  it.each([
    ["a<b>雨</b>c", "雨", ["a<b>", "雨", "</b>c"]],
    ["(.*) (.*)", "(.*)", ["", "(.*)", " (.*)"]],
    ["Rain rain", "rain", ["Rain ", "rain", ""]],
    ["晴天", "雨", null],
  ])("excerpt %j around %j", (excerpt, query, parts) => {
    expect(excerpt_parts(excerpt, query)).toEqual(parts);
  });

  it.each([
    [0, 4, 0],
    [0, 5, 88 * 6 - 500],
    [440, 4, 352],
    [200, 3, 200],
  ])("from scroll %i, row %i is shown at %i", (top, index, expected) => {
    expect(scroll_to_show(top, 500, index, 88)).toBe(expected);
  });
});
