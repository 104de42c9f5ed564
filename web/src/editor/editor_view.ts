// Builds the code-editor view of a manuscript: Markdown editing, title line,
// margins, live decorations, bands, reading and freeze switches, typewriter scrolling.
import { history, isolateHistory, standardKeymap } from "@codemirror/commands";
import { EditorSelection, EditorState } from "@codemirror/state";
import { EditorView, type ViewUpdate, drawSelection, keymap } from "@codemirror/view";
import type { Styles } from "../client/records";
import { band_extensions } from "./band_field";
import { composition_commit, ends_component_composition_only } from "./composition_commit";
import { composition_history, history_keys, record_ended_composition } from "./composition_history";
import { desktop_selection_keys, tab_stays } from "./desktop_keys";
import { line_breaks_as_enter } from "./line_breaks";
import { heading_labels, line_numbers } from "./margins";
import { manuscript_markdown } from "./markdown_language";
import { markdown_decoration_plugin, title_line_decoration } from "./markdown_decorations";
import { typewriter_scrolling } from "./typewriter";
import {
  composition_views,
  freeze_settings,
  freeze_slot,
  label_settings,
  label_slot,
  reading_mode,
  reading_settings,
  reading_slot,
  refresh_decorations,
  search_mark,
  title_line,
} from "./view_modes";

export const DEFAULT_LABEL = "小说正文";

export interface ViewCallbacks {
  update: (update: ViewUpdate) => void;
  composition: (on: boolean) => void;
  blur: () => void;
}

function composition_observers(callbacks: ViewCallbacks) {
  return EditorView.domEventObservers({
    compositionstart: (_event, view) => {
      composition_views.add(view);
      callbacks.composition(true);
    },
    compositionend: (event, view) => {
      if (ends_component_composition_only(event)) return;
      callbacks.composition(false);
      setTimeout(() => {
        composition_views.delete(view);
        if (!view.dom.isConnected) return;
        record_ended_composition(view);
        view.dispatch({ effects: refresh_decorations.of(null) });
      }, 0);
    },
    blur: () => callbacks.blur(),
  });
}

export function create_editor_view(
  host: HTMLElement,
  text: string,
  callbacks: ViewCallbacks,
  caret = 0,
  styles: Styles = {},
  titleLine = false,
): EditorView {
  const extensions = [
    titleLine ? [title_line.of(true), title_line_decoration] : [],
    band_extensions(styles),
    search_mark,
    freeze_slot.of([]),
    reading_slot.of([]),
    history(),
    composition_history,
    // Only moving, selecting and deleting, and the history: a code editor's
    // commands on keys a writer presses by habit (Ctrl+I, Alt+Up, Ctrl+/) would
    // rewrite the text, and its Escape would keep the page from closing a pane.
    keymap.of(standardKeymap),
    history_keys,
    desktop_selection_keys,
    tab_stays,
    line_breaks_as_enter,
    composition_commit,
    drawSelection(),
    manuscript_markdown(),
    EditorView.lineWrapping,
    heading_labels,
    line_numbers,
    markdown_decoration_plugin,
    label_slot.of(label_settings(DEFAULT_LABEL)),
    EditorView.contentAttributes.of({ lang: "zh-CN", spellcheck: "false", autocapitalize: "off" }),
    composition_observers(callbacks),
    EditorView.updateListener.of(callbacks.update),
    typewriter_scrolling,
  ];
  const state = EditorState.create({ doc: text, selection: EditorSelection.cursor(caret), extensions });
  return new EditorView({ state, parent: host });
}

export function set_frozen(view: EditorView, on: boolean): void {
  view.dispatch({ effects: freeze_slot.reconfigure(freeze_settings(on)) });
}

export function is_reading(view: EditorView): boolean {
  return view.state.facet(reading_mode);
}

/** Switches reading mode in an undo step of its own, then re-measures. */
export function set_reading(view: EditorView, on: boolean): void {
  if (is_reading(view) === on) return;
  view.dispatch({ effects: reading_slot.reconfigure(reading_settings(on)), annotations: isolateHistory.of("full") });
  view.requestMeasure();
}

export function set_label(view: EditorView, label: string): void {
  view.dispatch({ effects: label_slot.reconfigure(label_settings(label)) });
}
