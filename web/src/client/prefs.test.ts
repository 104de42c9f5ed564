import { describe, expect, it } from "vitest";
import { MemoryStore } from "../testing/memory_store";
import { DEFAULT_PREFS, load_prefs } from "./prefs";

const stored = (text: string) => load_prefs(new MemoryStore({ "penwick11.prefs": text }));

describe("load_prefs", () => {
  it("gives the defaults without a stored record, for text that is not JSON, and for JSON that is not an object", () => {
    expect(load_prefs(new MemoryStore())).toEqual(DEFAULT_PREFS);
    expect(stored("{not json")).toEqual(DEFAULT_PREFS);
    expect(stored("[1,2]")).toEqual(DEFAULT_PREFS);
    const failing = new MemoryStore();
    failing.failing = true;
    expect(load_prefs(failing)).toEqual(DEFAULT_PREFS);
  });

  it.each([
    [{ size: "20" }, { size: 19 }],
    [{ size: null, gap: true, width: 1e400 }, { size: 19, gap: 0, width: 720 }],
    [{ leading: 9, indent: -2 }, { leading: 9, indent: -2 }],
    [{ align: "Center" }, { align: "left" }],
    [{ align: "justify" }, { align: "justify" }],
    [{ uiSize: "huge" }, { uiSize: "standard" }],
    [{ uiSize: "large" }, { uiSize: "large" }],
    [{ dark: true, typewriter: true }, { dark: true, typewriter: true }],
  ])("repairs %j", (record, expected) => {
    expect(stored(JSON.stringify(record))).toEqual({ ...DEFAULT_PREFS, ...expected });
  });

  it("keeps fields it does not know, so that they are written back", () => {
    expect(stored('{"later":{"a":1}}').later).toEqual({ a: 1 });
  });
});
