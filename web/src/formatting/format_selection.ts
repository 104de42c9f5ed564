// The text styles of the palette as edits of the Markdown itself: heading or
// body prefixes, a divider, bold and italic marks. Each style becomes one
// transaction that is an undo step of its own.
import { isolateHistory } from "@codemirror/commands";
import { set_styles, styles_field } from "../editor/band_field";
import { map_styles } from "../editor/bands";
import { ChangeSet, type ChangeSpec, EditorSelection, type EditorState, type Line, type SelectionRange, type TransactionSpec } from "@codemirror/state";

export const TEXT_STYLES = ["body", "h1", "h2", "h3", "h4", "h5", "h6", "rule", "bold", "italic"] as const;
export type TextStyle = (typeof TEXT_STYLES)[number];

/** An ATX heading prefix: up to three blanks, one to six "#", then blanks or tabs or the line's end. */
export const HEADING_PREFIX = /^ {0,3}#{1,6}(?:[ \t]+|$)/;

const DIVIDER = "---";
const STAR = 42;

interface Span {
  s: number;
  e: number;
  first: Line;
  last: Line;
}

/** The lines a range covers; a non-empty range that ends at a line start leaves that line out. */
function span_of(state: EditorState, range: SelectionRange): Span {
  const s = range.from;
  const e = range.to;
  const first = state.doc.lineAt(s);
  let last = state.doc.lineAt(e);
  if (!range.empty && e === last.from) last = state.doc.line(last.number - 1);
  return { s, e, first, last };
}

/**
 * One replacement over the changed region instead of the many small changes:
 * a document applies one change far faster than thousands. The bands still
 * move through the small changes, carried by their own effect.
 */
function as_one_replacement(state: EditorState, changes: ChangeSet): Pick<TransactionSpec, "changes" | "effects"> {
  const ranges: { from: number; to: number; insert: string }[] = [];
  changes.iterChanges((from, to, _fromB, _toB, inserted) => void ranges.push({ from, to, insert: inserted.toString() }));
  if (ranges.length < 2) return { changes };
  const from = ranges[0].from;
  const to = ranges[ranges.length - 1].to;
  const pieces: string[] = [];
  let at = from;
  for (const range of ranges) {
    pieces.push(state.doc.sliceString(at, range.from), range.insert);
    at = range.to;
  }
  const styles = state.field(styles_field, false);
  const has_bands = styles !== undefined && Object.keys(styles).length > 0;
  return { changes: { from, to, insert: pieces.join("") }, effects: has_bands ? set_styles.of(map_styles(styles, changes)) : [] };
}

function transaction(state: EditorState, changes: ChangeSpec, selection: EditorSelection): TransactionSpec {
  return {
    ...as_one_replacement(state, state.changes(changes)),
    selection,
    scrollIntoView: true,
    userEvent: "input.format",
    annotations: isolateHistory.of("full"),
  };
}

function heading_change(state: EditorState, range: SelectionRange, level: number): TransactionSpec {
  const prefix = level > 0 ? `${"#".repeat(level)} ` : "";
  const { first, last } = span_of(state, range);
  const several_lines = last.number > first.number;
  const removed: ChangeSpec[] = [];
  const inserted: ChangeSpec[] = [];
  let removed_before = 0;
  for (let number = first.number; number <= last.number; number++) {
    const line = state.doc.line(number);
    if (line.length === 0 && several_lines) continue;
    const existing = HEADING_PREFIX.exec(line.text)?.[0] ?? "";
    if (existing === prefix) continue;
    removed.push({ from: line.from, to: line.from + existing.length });
    inserted.push({ from: line.from - removed_before, insert: prefix });
    removed_before += existing.length;
  }
  // Removals first, then insertions, so that a caret at a line start moves past the new prefix.
  const removals = state.changes(removed);
  const insertions = ChangeSet.of(inserted, removals.newLength);
  const place = (position: number) => insertions.mapPos(removals.mapPos(position, 1), 1);
  return transaction(state, removals.compose(insertions), EditorSelection.single(place(range.anchor), place(range.head)));
}

function divider_change(state: EditorState, range: SelectionRange): TransactionSpec {
  const { doc } = state;
  const { last } = span_of(state, range);
  const at = last.to;
  let before = "";
  if (last.length > 0) before = "\n\n";
  else if (last.number > 1 && doc.line(last.number - 1).length > 0) before = "\n";
  let after = "";
  if (at === doc.length) after = "\n\n";
  else if (doc.line(last.number + 1).length > 0) after = "\n";
  const insert = before + DIVIDER + after;
  return transaction(state, { from: at, insert }, EditorSelection.single(at + insert.length));
}

/** Counts "*" in `text` from `index` going by `direction` (+1 forward, -1 backward from index - 1). */
function stars(text: string, index: number, direction: 1 | -1): number {
  let count = 0;
  let at = direction === 1 ? index : index - 1;
  while (at >= 0 && at < text.length && text.charCodeAt(at) === STAR) {
    count++;
    at += direction;
  }
  return count;
}

function already_marked(mark: string, around: number): boolean {
  return mark.length === 2 ? around >= 2 : around % 2 === 1;
}

function emphasis_change(state: EditorState, range: SelectionRange, mark: string): TransactionSpec {
  const g = mark.length;
  if (range.empty) return transaction(state, { from: range.head, insert: mark + mark }, EditorSelection.single(range.head + g));
  const { s, e, first, last } = span_of(state, range);
  let y = s;
  let x = e;
  const changes: ChangeSpec[] = [];
  for (let number = first.number; number <= last.number; number++) {
    const line = state.doc.line(number);
    const text = line.text;
    const part = text.slice(Math.max(s, line.from) - line.from, Math.min(e, line.to) - line.from);
    if (part.trim() === "") continue;
    // Offsets within the line of the part without its surrounding white space.
    let w = Math.max(s, line.from) - line.from + (part.length - part.trimStart().length);
    let k = Math.min(e, line.to) - line.from - (part.length - part.trimEnd().length);
    const q = stars(text.slice(0, k), w, 1);
    const r = stars(text, k, -1);
    const u = stars(text, w, -1);
    const v = stars(text, k, 1);
    // Marks selected at both ends count as marks, not as text.
    if (q + r < k - w && q + u > 0 && r + v > 0) {
      w += q;
      k -= r;
    }
    const around = Math.min(stars(text, w, -1), stars(text, k, 1));
    const d = already_marked(mark, around) ? -g : g;
    if (d < 0) changes.push({ from: line.from + w - g, to: line.from + w }, { from: line.from + k, to: line.from + k + g });
    else changes.push({ from: line.from + w, insert: mark }, { from: line.from + k, insert: mark });
    if (line.from + w === s) y += d;
    x += 2 * d;
    if (line.from + k === e) x -= d;
  }
  const selection = range.anchor <= range.head ? EditorSelection.single(y, x) : EditorSelection.single(x, y);
  return transaction(state, changes, selection);
}

/** The transaction that applies `style` to `range` (the main selection unless given). */
export function format_selection(state: EditorState, style: TextStyle, range: SelectionRange = state.selection.main): TransactionSpec {
  if (style === "rule") return divider_change(state, range);
  if (style === "bold") return emphasis_change(state, range, "**");
  if (style === "italic") return emphasis_change(state, range, "*");
  return heading_change(state, range, style === "body" ? 0 : Number(style.slice(1)));
}
