import { describe, expect, it } from "vitest";
import { QuietWatch } from "./input_quiet";

/** Ticks a watch through [time, inputs so far] steps; the step at which the waiting ended, or -1. */
function ends_at(steps: [number, number][]): number {
  const watch = new QuietWatch(0, 0);
  return steps.findIndex(([now, inputs]) => watch.tick(now, inputs));
}

describe("QuietWatch", () => {
  it.each<[string, [number, number][], number]>([
    ["quiet from the start", [[30, 0], [60, 0], [90, 0], [120, 0], [150, 0], [180, 0]], 4],
    ["keys still arriving restart the count", [[30, 1], [60, 2], [90, 2], [120, 2], [150, 2], [180, 2], [210, 2]], 6],
    ["late ticks of a busy page still count one by one", [[400, 0], [800, 1], [1000, 1], [1100, 1], [1200, 1], [1300, 1], [1400, 1]], 6],
    ["keys without end stop at the limit", [[30, 1], [2000, 2], [4000, 3], [5000, 4]], 3],
  ])("%s", (_, steps, end) => {
    expect(ends_at(steps)).toBe(end);
  });
});
