// Live decorations: Markdown shown as formatted text, its marks hidden away
// from the caret line, search hits and the style bands; computed for the visible ranges only.
import { syntaxTree } from "@codemirror/language";
import { type EditorState, type Range, StateField } from "@codemirror/state";
import { Decoration, type DecorationSet, EditorView, ViewPlugin, type ViewUpdate } from "@codemirror/view";
import type { SyntaxNodeRef } from "@lezer/common";
import { band_decorations, styles_field } from "./band_field";
import { search_hits } from "./search_hits";
import { composing, reading_mode, refresh_decorations, search_mark, set_search_mark, title_line } from "./view_modes";

const HEADING_CLASSES: Record<string, string> = {
  ATXHeading1: "md-heading-one",
  ATXHeading2: "md-heading-two",
  ATXHeading3: "md-heading-3",
  ATXHeading4: "md-heading-4",
  ATXHeading5: "md-heading-5",
  ATXHeading6: "md-heading-6",
};
const MARKS = new Set(["HeaderMark", "EmphasisMark", "CodeMark", "QuoteMark"]);

const marker = Decoration.mark({ class: "md-marker" });
const strong = Decoration.mark({ class: "md-strong" });
const emphasis = Decoration.mark({ class: "md-emphasis" });
const quote = Decoration.mark({ class: "md-quote" });
const hit = Decoration.mark({ class: "md-hit" });
const rule = Decoration.line({ class: "md-rule" });
const heading_lines = Object.fromEntries(Object.entries(HEADING_CLASSES).map(([name, cls]) => [name, Decoration.line({ class: cls })]));

interface Walk {
  state: EditorState;
  caret_line: number; // -1 in reading mode: every line counts as away from the caret
  title: boolean;
  from: number;
  to: number;
  ranges: Range<Decoration>[];
}

function line_of(walk: Walk, position: number): number {
  return walk.state.doc.lineAt(position).number;
}

function decorate_node(walk: Walk, node: SyntaxNodeRef): void {
  const { name, from, to } = node;
  if (from === to) return;
  const is_title = walk.title && from === 0;
  const heading = heading_lines[name];
  if (heading) {
    if (!is_title) walk.ranges.push(heading.range(walk.state.doc.lineAt(from).from));
  } else if (name === "HorizontalRule") {
    if (!is_title && line_of(walk, from) !== walk.caret_line) walk.ranges.push(rule.range(walk.state.doc.lineAt(from).from), marker.range(from, to));
  } else if (name === "Blockquote") {
    const start = Math.max(from, walk.from);
    const end = Math.min(to, walk.to);
    if (end > start) walk.ranges.push(quote.range(start, end));
  } else if (name === "StrongEmphasis") {
    walk.ranges.push(strong.range(from, to));
  } else if (name === "Emphasis") {
    walk.ranges.push(emphasis.range(from, to));
  } else if (MARKS.has(name) && line_of(walk, from) !== walk.caret_line) {
    walk.ranges.push(marker.range(from, to));
  }
}

export function markdown_decorations(view: EditorView): DecorationSet {
  const { state } = view;
  const reading = state.facet(reading_mode);
  const mark = state.field(search_mark);
  const ranges: Range<Decoration>[] = [];
  const caret_line = reading ? -1 : state.doc.lineAt(state.selection.main.head).number;
  for (const { from, to } of view.visibleRanges) {
    for (const at of search_hits(state.sliceDoc(from, to), mark)) ranges.push(hit.range(from + at, from + at + mark.length));
    const walk: Walk = { state, caret_line, title: state.facet(title_line), from, to, ranges };
    syntaxTree(state).iterate({ from, to, enter: (node) => decorate_node(walk, node) });
    ranges.push(...band_decorations(state, from, to));
  }
  return Decoration.set(ranges, true);
}

function must_recompute(update: ViewUpdate): boolean {
  const { startState, state } = update;
  return (
    update.docChanged ||
    update.viewportChanged ||
    update.selectionSet ||
    update.focusChanged ||
    startState.field(styles_field) !== state.field(styles_field) ||
    startState.facet(reading_mode) !== state.facet(reading_mode) ||
    syntaxTree(startState) !== syntaxTree(state) ||
    update.transactions.some((tr) => tr.effects.some((effect) => effect.is(refresh_decorations) || effect.is(set_search_mark)))
  );
}

export const markdown_decoration_plugin = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;

    constructor(view: EditorView) {
      this.decorations = markdown_decorations(view);
    }

    update(update: ViewUpdate) {
      // While an input method composes, redrawing would disturb it: only move what is there.
      if (composing(update.view)) this.decorations = this.decorations.map(update.changes);
      else if (must_recompute(update)) this.decorations = markdown_decorations(update.view);
    }
  },
  { decorations: (plugin) => plugin.decorations },
);

function title_decorations(state: EditorState): DecorationSet {
  const empty = state.doc.length === 0 || state.doc.sliceString(0, 1) === "\n";
  return Decoration.set(Decoration.line({ class: empty ? "manuscript-title title-empty" : "manuscript-title" }).range(0));
}

/** The first line as the document's title. */
export const title_line_decoration = StateField.define<DecorationSet>({
  create: title_decorations,
  update: (decorations, transaction) => (transaction.docChanged ? title_decorations(transaction.state) : decorations),
  provide: (field) => EditorView.decorations.from(field),
});
