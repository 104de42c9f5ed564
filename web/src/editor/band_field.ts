// The bands as editor state: a field moved by every edit, replaced by
// `set_styles`, part of each undo step, drawn for the visible ranges.
import { invertedEffects } from "@codemirror/commands";
import { type EditorState, type Range, StateEffect, StateField } from "@codemirror/state";
import { Decoration, EditorView } from "@codemirror/view";
import type { Styles } from "../client/records";
import { bands_in_range, has_line_bands, line_band_style, map_styles, widest_band } from "./bands";

export const set_styles = StateEffect.define<Styles>({ map: (styles, change) => map_styles(styles, change) });

export const styles_field = StateField.define<Styles>({
  create: () => ({}),
  update(styles, transaction) {
    for (const effect of transaction.effects) if (effect.is(set_styles)) return effect.value;
    return transaction.docChanged ? map_styles(styles, transaction.changes) : styles;
  },
});

export function current_styles(state: EditorState): Styles {
  return state.field(styles_field);
}

/** Undo restores the bands held before every step that set them or moved them. */
const band_history = invertedEffects.of((transaction) => {
  const before = transaction.startState.field(styles_field);
  const carries = transaction.effects.some((effect) => effect.is(set_styles));
  const moves = transaction.docChanged && Object.keys(before).length > 0;
  return carries || moves ? [set_styles.of(before)] : [];
});

const wide_paragraph = EditorView.editorAttributes.compute([styles_field], (state) => {
  const widest = widest_band(state.field(styles_field));
  return { style: widest === null ? "" : `--wide-paragraph:${widest}px` };
});

export function band_extensions(initial: Styles) {
  return [styles_field.init(() => initial), band_history, wide_paragraph];
}

/** Inline styles of the bands over one visible range: character marks for size, line styles for the rest. */
export function band_decorations(state: EditorState, from: number, to: number): Range<Decoration>[] {
  const styles = state.field(styles_field);
  const ranges: Range<Decoration>[] = [];
  for (const band of bands_in_range(styles.size, from, to)) {
    const start = Math.max(band.from, from);
    const end = Math.min(band.to, to);
    if (end > start) ranges.push(Decoration.mark({ attributes: { style: `font-size:${band.value}px` } }).range(start, end));
  }
  const first = state.doc.lineAt(from);
  const last = state.doc.lineAt(to);
  if (!has_line_bands(styles, first.from, last.to + 1)) return ranges;
  for (let number = first.number; number <= last.number; number++) {
    const line = state.doc.line(number);
    const style = line_band_style(styles, line.from, line.to);
    if (style) ranges.push(Decoration.line({ attributes: { style } }).range(line.from));
  }
  return ranges;
}
