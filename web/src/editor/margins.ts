// The two narrow margins: heading levels before the text, line numbers after it.
import { syntaxTree } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import { type EditorView, GutterMarker, type ViewUpdate, gutter } from "@codemirror/view";
import { title_line } from "./view_modes";

const ATX_LINE = /^ {0,3}(#{1,6})(?:[ \t]|$)/;

/** The level (1-6) of the ATX heading on the line starting at `line_start`, or 0. */
export function heading_level_at(state: EditorState, line_start: number): number {
  if (line_start === 0 && state.facet(title_line)) return 0;
  const line = state.doc.lineAt(line_start);
  const match = ATX_LINE.exec(line.text);
  if (!match) return 0;
  const level = match[1].length;
  const tree = syntaxTree(state);
  if (tree.length < line_start) return level; // not parsed this far yet
  const first_hash = line_start + match[0].indexOf("#");
  const node = tree.resolveInner(first_hash + 1, -1);
  const is_heading = (name: string | undefined) => !!name && /^ATXHeading[1-6]$/.test(name);
  return is_heading(node.name) || is_heading(node.parent?.name) ? level : 0;
}

class TextMarker extends GutterMarker {
  constructor(readonly text: string) {
    super();
  }

  eq(other: GutterMarker): boolean {
    return other instanceof TextMarker && other.text === this.text;
  }

  toDOM(): Node {
    return document.createTextNode(this.text);
  }
}

const LEVEL_MARKERS = [1, 2, 3, 4, 5, 6].map((level) => new TextMarker(`H${level}`));

const tree_or_text_changed = (update: ViewUpdate) => update.docChanged || syntaxTree(update.startState) !== syntaxTree(update.state);

export const heading_labels = gutter({
  class: "heading-labels",
  lineMarker: (view: EditorView, line) => {
    const level = heading_level_at(view.state, line.from);
    return level ? LEVEL_MARKERS[level - 1] : null;
  },
  lineMarkerChange: tree_or_text_changed,
  initialSpacer: () => new TextMarker("H2"),
});

function number_spacer(lines: number): TextMarker {
  return new TextMarker("0".repeat(Math.max(3, String(lines).length)));
}

export const line_numbers = gutter({
  class: "line-numbers",
  side: "after",
  lineMarker: (view: EditorView, line) => new TextMarker(String(view.state.doc.lineAt(line.from).number)),
  lineMarkerChange: (update) => update.docChanged,
  initialSpacer: (view) => number_spacer(view.state.doc.lines),
  updateSpacer: (spacer, update) => {
    const wanted = number_spacer(update.state.doc.lines);
    return wanted.eq(spacer) ? spacer : wanted;
  },
});
