// Node ids key the stored mind-map adjustments, so the same manuscripts must
// give the same ids on every run: compact JSON is one fixed spelling.

/**
 * The compact JSON text of the array of `values`: control characters and
 * unpaired surrogates as lower-case "\u" escapes, every other character as itself.
 */
export function node_id(...values: (string | number)[]): string {
  return JSON.stringify(values);
}

/** Counts repeats of a key from 1, so equal headings or lines get ids of their own. */
export class RepeatCounter {
  private readonly counts = new Map<string, number>();

  next(key: string): number {
    const count = (this.counts.get(key) ?? 0) + 1;
    this.counts.set(key, count);
    return count;
  }
}
