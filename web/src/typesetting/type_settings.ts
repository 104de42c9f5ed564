// The five typesetting values and the alignment: their bounds, how a typed
// or stepped value is fitted, what the panel shows for a selection, and how
// a value is set over a selection or as the page default.
import { isolateHistory } from "@codemirror/commands";
import type { EditorState, TransactionSpec } from "@codemirror/state";
import type { TextPair } from "../client/language";
import { ALIGNS, type Prefs } from "../client/prefs";
import { STYLE_KINDS, type StyleKind, type Styles } from "../client/records";
import { set_styles, styles_field } from "../editor/band_field";
import { bands_in_range, set_band_value, style_range } from "../editor/bands";
import type { TextRange } from "../formatting/format_apply";
import { VALUE_TEXTS } from "./typesetting_texts";

export type RowKind = Exclude<StyleKind, "align">;

export interface TypeSetting {
  kind: RowKind;
  label: TextPair;
  min: number;
  max: number;
  step: number;
  unit: string;
  /** Whether the value keeps two decimals; the others are whole numbers. */
  decimals: boolean;
}

export const TYPE_SETTINGS: readonly TypeSetting[] = [
  { kind: "size", label: VALUE_TEXTS.size, min: 14, max: 34, step: 1, unit: "px", decimals: false },
  { kind: "leading", label: VALUE_TEXTS.leading, min: 1.3, max: 2.8, step: 0.05, unit: "×", decimals: true },
  { kind: "gap", label: VALUE_TEXTS.gap, min: 0, max: 32, step: 1, unit: "px", decimals: false },
  { kind: "width", label: VALUE_TEXTS.width, min: 400, max: 1040, step: 10, unit: "px", decimals: false },
  { kind: "indent", label: VALUE_TEXTS.indent, min: 0, max: 3, step: 0.5, unit: "em", decimals: true },
];

/** Clamps to the bounds, then rounds to two decimals or a whole number. */
export function fit(setting: TypeSetting, value: number): number {
  const clamped = Math.min(setting.max, Math.max(setting.min, value));
  return setting.decimals ? Math.round(clamped * 100) / 100 : Math.round(clamped);
}

const NUMBER_TEXT = /^[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)$/;

/** The number a typed text stands for (full-width digits and signs read as ASCII), or null. */
export function typed_number(text: string): number | null {
  const plain = text.normalize("NFKC").trim();
  if (!NUMBER_TEXT.test(plain)) return null;
  const value = Number(plain);
  return Number.isFinite(value) ? value : null;
}

export interface Shown {
  value: number;
  mixed: boolean;
}

/** The page default of a kind; for the alignment the index of its name. */
export function default_value(prefs: Prefs, kind: StyleKind): number {
  return kind === "align" ? ALIGNS.indexOf(prefs.align) : prefs[kind];
}

/** What the panel shows for a kind: the selection's value and whether it is mixed, else the default. */
export function shown_value(state: EditorState | null, kind: StyleKind, fallback: number): Shown {
  const main = state?.selection.main;
  if (!state || !main || main.empty) return { value: fallback, mixed: false };
  const range = style_range(state.doc, kind, main.anchor, main.head);
  const bands = bands_in_range(state.field(styles_field)[kind], range.from, range.to);
  const value = bands.length > 0 && bands[0].from <= range.from ? bands[0].value : fallback;
  let covered = 0;
  for (const band of bands) covered += Math.min(band.to, range.to) - Math.max(band.from, range.from);
  const mixed = bands.some((band) => band.value !== value) || (covered < range.to - range.from && value !== fallback);
  return { value, mixed };
}

function band_step(styles: Styles): TransactionSpec {
  return { effects: set_styles.of(styles), userEvent: "input.format", annotations: isolateHistory.of("full") };
}

/** The transaction that gives `kind` the value over its range for a selection (the main one unless given). */
export function set_kind_over(state: EditorState, kind: StyleKind, value: number, selection: TextRange = state.selection.main): TransactionSpec {
  const range = style_range(state.doc, kind, selection.anchor, selection.head);
  return band_step(set_band_value(state.field(styles_field), kind, range.from, range.to, value));
}

/** Whether any kind has a band in its range for the selection ("Use defaults" is offered then). */
export function has_selection_bands(state: EditorState): boolean {
  const { anchor, head } = state.selection.main;
  const styles = state.field(styles_field);
  return STYLE_KINDS.some((kind) => {
    const range = style_range(state.doc, kind, anchor, head);
    return bands_in_range(styles[kind], range.from, range.to).length > 0;
  });
}

/** The transaction that clears every kind over its own range for the selection. */
export function clear_selection_bands(state: EditorState): TransactionSpec {
  const { anchor, head } = state.selection.main;
  let styles = state.field(styles_field);
  for (const kind of STYLE_KINDS) {
    const range = style_range(state.doc, kind, anchor, head);
    styles = set_band_value(styles, kind, range.from, range.to, null);
  }
  return band_step(styles);
}

/** The preference fields that set a kind's page default. */
export function default_fields(kind: StyleKind, value: number): Partial<Prefs> {
  return kind === "align" ? { align: ALIGNS[value] } : { [kind]: value };
}
