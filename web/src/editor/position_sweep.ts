// Maps many positions through one change in a single pass: the positions
// must come in non-decreasing order. Gives what `ChangeDesc.mapPos` gives
// (simple mode), without walking the whole change again for each position.
import type { ChangeDesc } from "@codemirror/state";

export type Sweep = (position: number, assoc: -1 | 1) => number;

export function position_sweep(change: ChangeDesc): Sweep {
  const ranges: number[] = [];
  change.iterChangedRanges((fromA, toA, fromB, toB) => void ranges.push(fromA, toA, fromB, toB), true);
  let next = 0;
  // The shift of a position that lies after every range passed so far.
  let shift = 0;
  return (position, assoc) => {
    for (; next < ranges.length; next += 4) {
      const [fromA, toA, fromB, toB] = [ranges[next], ranges[next + 1], ranges[next + 2], ranges[next + 3]];
      if (fromA > position) break;
      if (toA > position) return position === fromA || assoc < 0 ? fromB : toB;
      if (toA === position && fromA === toA && assoc < 0) return fromB;
      shift = toB - toA;
    }
    return position + shift;
  };
}
