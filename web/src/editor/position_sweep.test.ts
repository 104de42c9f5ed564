import { ChangeSet, type ChangeSpec } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { position_sweep } from "./position_sweep";

/** A fixed pseudo-random sequence, so a failure repeats. */
function random_source(seed: number): (below: number) => number {
  let state = seed;
  return (below) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return Math.floor((state / 2147483648) * below);
  };
}

describe("position_sweep", () => {
  it("maps ascending positions exactly as mapPos does, across insertions, deletions and replacements", () => {
    const random = random_source(11);
    for (let round = 0; round < 300; round++) {
      const length = 1 + random(40);
      const specs: ChangeSpec[] = [];
      for (let from = random(4); from <= length; from += 1 + random(6)) {
        const to = Math.min(length, from + random(3));
        specs.push({ from, to, insert: "x".repeat(random(3)) });
        if (random(3) === 0) specs.push({ from: to, insert: "yy" });
      }
      const change = ChangeSet.of(specs, length);
      const map = position_sweep(change);
      for (let position = 0; position <= length; position++) {
        for (const assoc of [-1, 1] as const) {
          expect([position, assoc, map(position, assoc)]).toEqual([position, assoc, change.mapPos(position, assoc)]);
        }
      }
    }
  });
});
