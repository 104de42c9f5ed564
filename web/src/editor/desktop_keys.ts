// WebKitGTK gives the text area the keys of the desktop's own text fields as
// well. Those that select all or nothing are no keys of the editor's: after
// Ctrl+/ (select all) the next letter typed replaced the whole manuscript,
// and after Ctrl+\ or Ctrl+Shift+A (select nothing) no caret was left, so the
// letters typed next went nowhere. Taken here, they do nothing.
import { keymap } from "@codemirror/view";

const SELECT_ALL_OR_NOTHING = ["Mod-/", "Mod-\\", "Shift-Mod-a"];

export const desktop_selection_keys = keymap.of(SELECT_ALL_OR_NOTHING.map((key) => ({ key, run: () => true })));
