import type { Run } from "../client/records";
// From a point in the sheets back to the manuscript: each drawn line carries
// its first position, its length and its runs, and a run's `source` says
// where its text stands in the manuscript (past any emphasis markers).

export const LINE_CLASS = "paper-line";

function line_of(node: Node): HTMLElement | null {
  const element = node instanceof Element ? node : node.parentElement;
  return element?.closest<HTMLElement>(`.${LINE_CLASS}`) ?? null;
}

/** The number of UTF-16 units drawn between the line's start and the point. */
function units_before(line: HTMLElement, node: Node, offset: number): number {
  const range = line.ownerDocument.createRange();
  range.setStart(line, 0);
  range.setEnd(node, offset);
  return range.toString().length;
}

export function runs_of(line: HTMLElement): Run[] {
  const stored = line.dataset.runs;
  if (!stored) return [];
  try {
    const runs: unknown = JSON.parse(stored);
    return Array.isArray(runs) ? (runs as Run[]) : [];
  } catch {
    return [];
  }
}

function run_at(runs: readonly Run[], units: number, end: boolean): Run | undefined {
  const inside = end ? (run: Run) => run.start < units && units <= run.end : (run: Run) => run.start <= units && units < run.end;
  return runs.find(inside) ?? (units === 0 ? runs[0] : runs[runs.length - 1]);
}

/**
 * The manuscript position of a point in the sheets, or null outside every
 * line of `container`. `end` picks the run that ends at a run boundary
 * rather than the one that starts there.
 */
export function dom_to_position(container: Node, node: Node, offset: number, end: boolean): number | null {
  const line = line_of(node);
  if (!line || !container.contains(line)) return null;
  const units = Math.min(Number(line.dataset.units ?? 0), units_before(line, node, offset));
  const run = run_at(runs_of(line), units, end);
  if (run) return run.source + units - run.start;
  return Number(line.dataset.from ?? 0) + units;
}
