import { describe, expect, it } from "vitest";
import { type AutosaveState, plan_autosave } from "./autosave";

const dirty: AutosaveState = { dead: false, unsaved: true, saveFailed: false, dirtyAt: 10_000 };

describe("plan_autosave", () => {
  it.each<[string, Partial<AutosaveState>, number, number | null]>([
    ["waits 750 ms after a first change", {}, 10_000, 750],
    ["keeps 750 ms while the first change is recent", {}, 11_000, 750],
    ["shortens the wait to reach 2,500 ms after the first change", {}, 12_000, 500],
    ["saves at once past 2,500 ms", {}, 13_000, 0],
    ["waits for nothing when all is saved", { unsaved: false }, 12_000, null],
    ["leaves a failed save to an explicit flush", { saveFailed: true }, 20_000, null],
    ["stops with the editor", { dead: true }, 20_000, null],
  ])("%s", (_, change, now, delay) => {
    expect(plan_autosave({ ...dirty, ...change }, now)).toBe(delay);
  });
});
