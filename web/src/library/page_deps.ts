// The controller's connections to the page: the shell's bridge, storage, the window and the editor object.
import { call_command } from "../client/commands";
import { page_storage, session_storage } from "../client/storage";
import { ManuscriptEditor } from "../editor/manuscript_editor";
import { listen, window_operation } from "../shell/bridge";
import { page_input } from "../shell/input_hold";
import { drawn } from "../shell/input_markers";
import type { ControllerDeps } from "./library_controller";
import { tree_hit_test } from "./tree_hit_test";

function on_window_focus(handler: () => void): () => void {
  const focused = () => {
    if (document.visibilityState === "visible") handler();
  };
  window.addEventListener("focus", focused);
  return () => window.removeEventListener("focus", focused);
}

export function page_controller_deps(): ControllerDeps {
  return {
    call: call_command,
    store: page_storage(),
    listen,
    on_window_focus,
    create_editor: (options) => new ManuscriptEditor(options),
    hit_test: (x, y) => tree_hit_test(x, y),
    pixel_ratio: () => window.devicePixelRatio || 1,
    input: page_input(),
    drawn,
    // A window that cannot say lets the quit go on: the page is never kept open by it.
    settle_to_quit: () => window_operation("settle_input", { to_quit: true }).then(
      () => undefined,
      () => undefined,
    ),
    // The window loads the page with this query after the page's process died.
    restarted: new URLSearchParams(window.location.search).has("restarted"),
    held: new URLSearchParams(window.location.search).has("held"),
    page_ready: (reopened) => void window_operation("page_ready", { reopened }).catch(() => undefined),
    session: session_storage(),
  };
}
