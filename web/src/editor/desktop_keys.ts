// WebKitGTK gives the text area the keys of the desktop's own text fields as
// well. Those that select all or nothing are no keys of the editor's: after
// Ctrl+/ (select all) the next letter typed replaced the whole manuscript,
// and after Ctrl+\ or Ctrl+Shift+A (select nothing) no caret was left, so the
// letters typed next went nowhere. Taken here, they do nothing.
//
// Tab and Shift+Tab, which a writer presses by habit to indent, do nothing
// either: the browser would move the focus out of the text, and an input
// method's composition with it, so that the next word went elsewhere or
// nowhere. They are taken before the component, which lets keys pass
// unseen while a composition is open.
import { ViewPlugin, keymap } from "@codemirror/view";
import { is_tab } from "../shell/composition_tab";

const SELECT_ALL_OR_NOTHING = ["Mod-/", "Mod-\\", "Shift-Mod-a"];

export const desktop_selection_keys = keymap.of(SELECT_ALL_OR_NOTHING.map((key) => ({ key, run: () => true })));

function keep_tab(event: KeyboardEvent): void {
  if (is_tab(event)) event.preventDefault();
}

export const tab_stays = ViewPlugin.define((view) => {
  view.contentDOM.addEventListener("keydown", keep_tab);
  return { destroy: () => view.contentDOM.removeEventListener("keydown", keep_tab) };
});
