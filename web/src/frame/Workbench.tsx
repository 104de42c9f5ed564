// The root of the page: it creates the controller and the root's state,
// connects them to the native menu and the page-wide keys, and draws the
// caption bar and the frame.
import { useLayoutEffect, useRef, useState, useSyncExternalStore } from "react";
import { CaptionBar } from "../caption/CaptionBar";
import { Frame } from "./Frame";
import { open_editor_receiver } from "../library/typing_route";
import { LibraryController } from "../library/library_controller";
import { page_controller_deps } from "../library/page_deps";
import { listen } from "../shell/bridge";
import { receive_held_input, receive_unplaced_input } from "../shell/input_hold";
import { give_focus_through } from "../ui/focus_return";
import { handle_menu } from "../workbench/menu_ids";
import { page_root_deps } from "../workbench/page_hooks";
import { RootModel } from "../workbench/root_model";

declare global {
  interface Window {
    /** Set by the shell before the page loads when the window has no system caption. */
    readonly __PENWICK_WINDOWS_TITLEBAR__?: boolean;
  }
}

export function Workbench() {
  const [controller] = useState(() => new LibraryController(page_controller_deps()));
  const [root] = useState(() => new RootModel(page_root_deps(controller)));
  const host = useRef<HTMLDivElement>(null);
  useSyncExternalStore(controller.subscribe, () => controller.version);
  useSyncExternalStore(root.subscribe, () => root.version);

  // Before the first paint, so the stored theme and language show from the start.
  useLayoutEffect(() => {
    controller.host = host.current;
    controller.start();
    const stop_following = root.start();
    const stop_menu = listen("writer-menu", (id) => {
      if (typeof id === "string") handle_menu(root, id);
    });
    const on_key = (event: KeyboardEvent) => {
      if (root.on_key(event)) event.preventDefault();
    };
    window.addEventListener("keydown", on_key);
    receive_held_input(open_editor_receiver(() => controller.session));
    receive_unplaced_input(controller.typedNowhere);
    // The focus a closing menu or dialog gives back to the editor goes in
    // through its view too, once a step under way has ended.
    give_focus_through((element) => {
      const session = controller.session;
      if (!session?.owns(element)) return false;
      controller.focus_editor(session);
      return true;
    });
    return () => {
      give_focus_through(null);
      receive_held_input(null);
      receive_unplaced_input(null);
      window.removeEventListener("keydown", on_key);
      stop_menu();
      stop_following();
      controller.dispose();
    };
  }, [controller, root]);

  return (
    <>
      {window.__PENWICK_WINDOWS_TITLEBAR__ === true && <CaptionBar en={root.state.prefs.en} onError={controller.setError} />}
      <Frame root={root} host={host} />
    </>
  );
}
