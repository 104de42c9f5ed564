// Typewriter scrolling: keeps the caret's top at the middle of the writing area, with 6 px of play.
import { ViewPlugin, type ViewUpdate } from "@codemirror/view";
import { composing, reading_mode } from "./view_modes";

const PLAY_PX = 6;

function wanted(update: ViewUpdate): boolean {
  const { view } = update;
  return (
    (update.docChanged || update.selectionSet) &&
    !composing(view) &&
    !view.state.facet(reading_mode) &&
    view.hasFocus &&
    view.dom.closest('[data-typewriter="true"]') !== null
  );
}

export const typewriter_scrolling = ViewPlugin.define(() => ({
  update(update: ViewUpdate) {
    if (!wanted(update)) return;
    const { view } = update;
    view.requestMeasure({
      read: () => {
        const caret = view.coordsAtPos(view.state.selection.main.head);
        if (!caret) return 0;
        const area = view.scrollDOM.getBoundingClientRect();
        return caret.top - area.top - area.height / 2;
      },
      write: (offset) => {
        if (Math.abs(offset) > PLAY_PX && !composing(view)) view.scrollDOM.scrollTop += offset;
      },
    });
  },
}));
