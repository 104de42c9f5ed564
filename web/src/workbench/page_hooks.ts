// The root's connections to the real page: frames, the root element's
// switches, the focused field's own undo, the typesetting toggle.
import { call_command } from "../client/commands";
import type { Prefs } from "../client/prefs";
import { page_storage } from "../client/storage";
import { field_history } from "../shell/composition_undo";
import { is_editable } from "../shell/input_markers";
import type { LibraryController } from "../library/library_controller";
import type { PageHooks, RootDeps } from "./root_model";
import { has_built_view } from "./views";

function apply_switches(prefs: Prefs): void {
  const root = document.documentElement;
  root.lang = prefs.en ? "en" : "zh-CN";
  root.dataset.theme = prefs.dark ? "night" : "day";
  root.dataset.uiSize = prefs.uiSize;
}

const page_hooks: PageHooks = {
  next_frame: (step) => void requestAnimationFrame(() => step()),
  apply_switches,
  field_has_focus: () => is_editable(document.activeElement),
  field_history: (step) => field_history(document, step),
  focus_inspector_toggle: () => document.querySelector<HTMLElement>('[aria-controls="type-inspector"]')?.focus(),
};

export function page_root_deps(controller: LibraryController): RootDeps {
  return { controller, call: call_command, store: page_storage(), page: page_hooks, has_view: has_built_view };
}
