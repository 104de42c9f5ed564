import { describe, expect, it } from "vitest";
import { MemoryStore } from "../testing/memory_store";
import { clean_old_keys, read_pref, write_pref } from "./storage";

describe("preferences in storage", () => {
  it("reads stored JSON, a stored null included, and falls back otherwise", () => {
    const store = new MemoryStore({ "penwick11.a": "[1]", "penwick11.b": "null", "penwick11.c": "{" });
    expect(read_pref("a", 0, store)).toEqual([1]);
    expect(read_pref("b", 0, store)).toBeNull();
    expect(read_pref("c", 0, store)).toBe(0);
    expect(read_pref("missing", "x", store)).toBe("x");
  });

  it("drops writes that the store refuses", () => {
    const store = new MemoryStore();
    store.failing = true;
    expect(() => write_pref("a", 1, store)).not.toThrow();
    expect(read_pref("a", 2, store)).toBe(2);
  });
});

describe("start-up clean-up", () => {
  const old = {
    "penwick11.doc": "x",
    "penwick11.expanded": "[]",
    "penwick11.caret.[\"managed\",\"a.md\"]": "5",
    "penwick11.prefs": "{}",
  };

  it("drops old keys and carets once, then marks the profile", () => {
    const store = new MemoryStore(old);
    clean_old_keys(store);
    expect([...store.entries.keys()].sort()).toEqual(["penwick.welcome-start.v1", "penwick11.prefs"]);
    store.setItem("penwick11.caret.[\"managed\",\"b.md\"]", "7");
    clean_old_keys(store);
    expect(store.getItem("penwick11.caret.[\"managed\",\"b.md\"]")).toBe("7");
  });

  it("leaves a marked profile alone and survives a failing store", () => {
    const marked = new MemoryStore({ ...old, "penwick.welcome-start.v1": "1" });
    clean_old_keys(marked);
    expect(marked.entries.size).toBe(5);
    const failing = new MemoryStore(old);
    failing.failing = true;
    expect(() => clean_old_keys(failing)).not.toThrow();
  });
});
