import { describe, expect, it } from "vitest";
import { MemoryStore } from "../testing/memory_store";
import { draft_after_save, draft_key, read_draft, write_draft } from "./idea_draft";

describe("stored idea drafts", () => {
  it.each([
    ["a new idea", '{"text":"  夜雨 "}', { text: "  夜雨 " }],
    ["an edit", '{"text":"改","index":2,"original":"原"}', { text: "改", index: 2, original: "原" }],
    ["not JSON", "{text", { text: "" }],
    ["not an object", '"夜雨"', { text: "" }],
    ["text not a string", '{"text":5}', { text: "" }],
    ["a negative index", '{"text":"a","index":-1,"original":"b"}', { text: "" }],
    ["a fractional index", '{"text":"a","index":1.5,"original":"b"}', { text: "" }],
    ["an index without original", '{"text":"a","index":0}', { text: "" }],
  ])("reads %s", (_, stored, expected) => {
    expect(read_draft("managed", new MemoryStore({ [draft_key("managed")]: stored }))).toEqual(expected);
  });

  it("removes the key for an empty new idea, keeps an emptied edit, and ignores failing storage", () => {
    const store = new MemoryStore({ [draft_key("r")]: '{"text":"x"}' });
    write_draft("r", { text: "" }, store);
    expect(store.getItem(draft_key("r"))).toBeNull();
    write_draft("r", { text: "", index: 0, original: "旧" }, store);
    expect(read_draft("r", store)).toEqual({ text: "", index: 0, original: "旧" });
    store.failing = true;
    expect(() => write_draft("r", { text: "新" }, store)).not.toThrow();
    expect(read_draft("r", store)).toEqual({ text: "" });
  });
});

describe("a draft once a save went in", () => {
  const edit = { text: "原一", index: 1, original: "原" };
  it.each([
    ["a new idea typed on loses the saved text", { text: "山川春风" }, { text: "山川" }, { text: "春风" }],
    ["a new idea whose start changed stays", { text: "山春风" }, { text: "山川" }, { text: "山春风" }],
    ["an edit chosen since stays", { text: "山川", index: 0, original: "山川" }, { text: "山川" }, { text: "山川", index: 0, original: "山川" }],
    ["the edit saved goes on from the saved text", { ...edit, text: "原一二" }, { ...edit, text: "原一 " }, { text: "原一二", index: 1, original: "原一" }],
    ["an edit of another idea stays", { ...edit, index: 2 }, edit, { ...edit, index: 2 }],
    ["an edit of the same place loaded anew stays", { ...edit, original: "别的" }, edit, { ...edit, original: "别的" }],
  ])("%s", (_, draft, saved, expected) => {
    expect(draft_after_save(draft, saved)).toEqual(expected);
  });
});
