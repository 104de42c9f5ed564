// What each id of the native menu (and of the sidebar's New folder) does.
// Ids that match nothing here, such as "lock" and "history", are ignored.
// "paste-plain" never comes: the window pastes as plain text itself.
import type { RootModel } from "./root_model";
import type { PageKind } from "./root_state";

const FORMATS = new Set(["doc", "pdf", "md", "txt"]);
const PAGES = new Set<string>(["settings", "guide", "keys", "find", "search", "split", "atlas"]);
const WINDOW_ACTIONS = new Set(["minimize", "fit", "fullscreen"]);

/** The format of a file-kind id such as "export-md", or null for another id. */
function file_format(id: string, prefix: string): string | null {
  if (!id.startsWith(`${prefix}-`)) return null;
  const format = id.slice(prefix.length + 1);
  return FORMATS.has(format) ? format : null;
}

export function handle_menu(root: RootModel, id: string): void {
  const { controller } = root;
  const imported = file_format(id, "import");
  const exported = file_format(id, "export");
  const folder_export = file_format(id, "folder");
  if (id === "notes" || id === "tags" || id === "trash") root.open_page(id);
  else if (id === "new") root.new_document();
  else if (id === "folder") root.new_folder_here();
  else if (id === "mount") void root.run_pick_folder("mount");
  else if (imported) void root.run_import(imported);
  else if (exported) void root.run_export(controller.doc, exported);
  else if (folder_export) void root.run_export(controller.dir, folder_export);
  // The same flush-freeze-flush as the window's own close, so a failing save keeps the window.
  else if (id === "quit") void controller.quit();
  else if (id === "focus") root.set_prefs({ focus: !root.state.prefs.focus });
  else if (id === "day" || id === "night") root.set_prefs({ dark: id === "night" });
  else if (id === "en" || id === "zh") root.set_prefs({ en: id === "en" });
  else if (WINDOW_ACTIONS.has(id)) root.window_action(id);
  else if (id === "undo" || id === "redo") root.history(id);
  else if (PAGES.has(id)) root.open_page(id as PageKind);
}
