// Style bands: ranges of the text whose typesetting differs from the page
// defaults. Pure arithmetic on `Styles`; the editor state field lives in band_field.ts.
import { type ChangeDesc, type Text } from "@codemirror/state";
import { position_sweep } from "./position_sweep";
import { type Band, STYLE_KINDS, type StyleKind, type Styles } from "../client/records";

export const LINE_KINDS = STYLE_KINDS.filter((kind) => kind !== "size");

/** Index of the first band whose end lies after `from` (bands are sorted and disjoint, so ends ascend). */
function first_ending_after(bands: readonly Band[], from: number): number {
  let low = 0;
  let high = bands.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (bands[middle].to > from) high = middle;
    else low = middle + 1;
  }
  return low;
}

/** The bands of one kind that overlap the half-open range from..to, in order. */
export function bands_in_range(bands: readonly Band[] | undefined, from: number, to: number): Band[] {
  if (!bands) return [];
  const found: Band[] = [];
  for (let i = first_ending_after(bands, from); i < bands.length && bands[i].from < to; i++) found.push(bands[i]);
  return found;
}

/** The range a kind applies to for a selection: the selection itself for size, whole lines for the others. */
export function style_range(doc: Text, kind: StyleKind, anchor: number, head: number): { from: number; to: number } {
  const a = Math.min(anchor, head);
  const h = Math.max(anchor, head);
  if (a === h || kind === "size") return { from: a, to: h };
  return { from: doc.lineAt(a).from, to: Math.min(doc.length, doc.lineAt(h - 1).to + 1) };
}

function with_kind(styles: Styles, kind: StyleKind, bands: Band[]): Styles {
  const next: Styles = { ...styles };
  if (bands.length > 0) next[kind] = bands;
  else delete next[kind];
  return next;
}

function join_neighbours(bands: Band[]): Band[] {
  const joined: Band[] = [];
  for (const band of bands) {
    const previous = joined[joined.length - 1];
    if (previous && previous.to === band.from && previous.value === band.value) joined[joined.length - 1] = { ...previous, to: band.to };
    else joined.push(band);
  }
  return joined;
}

/** Gives `kind` the value over from..to (no band there when value is null), cutting and joining neighbours. */
export function set_band_value(styles: Styles, kind: StyleKind, from: number, to: number, value: number | null): Styles {
  if (to <= from) return styles;
  const kept: Band[] = [];
  for (const band of styles[kind] ?? []) {
    if (band.to <= from || band.from >= to) {
      kept.push(band);
      continue;
    }
    if (band.from < from) kept.push({ from: band.from, to: from, value: band.value });
    if (band.to > to) kept.push({ from: to, to: band.to, value: band.value });
  }
  if (value !== null) kept.push({ from, to, value });
  kept.sort((a, b) => a.from - b.from);
  return with_kind(styles, kind, join_neighbours(kept));
}

/**
 * Moves the bands through a text change. Text typed at the start of a size
 * band stays outside it, at the start of a line band it joins it; text typed
 * at any band's end stays outside.
 */
export function map_styles(styles: Styles, change: ChangeDesc): Styles {
  if (change.empty || Object.keys(styles).length === 0) return styles;
  const mapped: Styles = {};
  for (const kind of STYLE_KINDS) {
    const bands = styles[kind];
    if (!bands) continue;
    const start_side = kind === "size" ? 1 : -1;
    const moved: Band[] = [];
    const map = position_sweep(change);
    for (const band of bands) {
      const from = map(band.from, start_side);
      const to = map(band.to, -1);
      if (to > from) moved.push({ from, to, value: band.value });
    }
    if (moved.length > 0) mapped[kind] = moved;
  }
  return mapped;
}

export const ALIGN_NAMES = ["left", "center", "right", "justify"] as const;

const LINE_DECLARATIONS: Record<Exclude<StyleKind, "size">, (value: number) => string> = {
  leading: (value) => `line-height:${value}`,
  gap: (value) => `padding-bottom:${value}px`,
  width: (value) => `max-width:min(100%,${value}px);margin-inline:auto`,
  indent: (value) => `text-indent:${value}em`,
  align: (value) => `text-align:${ALIGN_NAMES[value] ?? "left"}`,
};

/** The inline style of one line (from..to, its line break excluded); empty when no line band touches it. */
export function line_band_style(styles: Styles, from: number, to: number): string {
  const declarations: string[] = [];
  for (const kind of LINE_KINDS) {
    const [first] = bands_in_range(styles[kind], from, to + 1);
    if (first) declarations.push(LINE_DECLARATIONS[kind](first.value));
  }
  return declarations.join(";");
}

export function has_line_bands(styles: Styles, from: number, to: number): boolean {
  return LINE_KINDS.some((kind) => bands_in_range(styles[kind], from, to).length > 0);
}

/** The widest width band, which widens the writing column; null without width bands. */
export function widest_band(styles: Styles): number | null {
  const widths = styles.width;
  return widths ? Math.max(...widths.map((band) => band.value)) : null;
}

/** Whether two sets of bands are the same, kind by kind and band by band. */
export function same_styles(a: Styles, b: Styles): boolean {
  return STYLE_KINDS.every((kind) => {
    const [these, those] = [a[kind] ?? [], b[kind] ?? []];
    return these.length === those.length && these.every((band, i) => band.from === those[i].from && band.to === those[i].to && band.value === those[i].value);
  });
}
