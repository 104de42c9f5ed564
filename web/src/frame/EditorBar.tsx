import { useEffect, useState } from "react";
import { text } from "../client/language";
import type { LibraryController } from "../library/library_controller";
import { ToolButton } from "../ui/ToolButton";
import type { RootModel } from "../workbench/root_model";
import type { Mode } from "../editor/view_modes";
import type { SaveStatus } from "../editor/manuscript_editor";
import { SAVE_STATUS_TEXTS } from "../editor/editor_texts";
import { FRAME_TEXTS, MODE_TEXTS } from "./frame_texts";

const MODES: readonly Mode[] = ["edit", "md", "word"];

/**
 * The save status, drawn two frames after it changed. A change that comes
 * with a key (the first key after a save, a key while a save runs) would
 * otherwise be drawn in the key's frame, and the window paints a frame as the
 * one rectangle around all it changes: here the whole editor, from the bar
 * down to the typed line.
 */
function use_status_apart(controller: LibraryController): SaveStatus {
  const [status, setStatus] = useState(controller.status);
  useEffect(() => {
    let pending = false;
    let gone = false;
    const follow = () => {
      if (pending) return;
      pending = true;
      requestAnimationFrame(() =>
        requestAnimationFrame(() => {
          pending = false;
          if (!gone) setStatus(controller.status);
        }),
      );
    };
    const stop = controller.statusChanges.subscribe(follow);
    follow();
    return () => {
      gone = true;
      stop();
    };
  }, [controller]);
  return status;
}

/** The save status of the open document; it follows the status alone, which changes while the writer types. */
function SaveState({ controller, shown, en }: { controller: LibraryController; shown: boolean; en: boolean }) {
  const status = use_status_apart(controller);
  return (
    <span className="save-state" role="status">
      {shown ? text(SAVE_STATUS_TEXTS[status], en) : ""}
    </span>
  );
}

/** The column toggles, the mode tabs, the save state, focus mode and the typesetting toggle. */
export function EditorBar({ root }: { root: RootModel }) {
  const { state, derived, controller } = root;
  const { prefs, mode } = state;
  const { en } = prefs;
  const doc = controller.doc;
  const toggle_left = () => root.set_prefs(prefs.focus ? { focus: false, left: true } : { left: !prefs.left });
  const toggle_middle = () => {
    if (derived.searching) root.close_page();
    else root.set_prefs(prefs.focus ? { focus: false, middle: true } : { middle: !prefs.middle });
  };
  return (
    <header className="editor-bar">
      <div className="editor-bar-left">
        <ToolButton icon="left" label={text(FRAME_TEXTS.toggleSidebar, en)} active={derived.leftShown} pressed={derived.leftShown} action={toggle_left} />
        <ToolButton icon="middle" label={text(FRAME_TEXTS.toggleMiddle, en)} active={derived.middleShown} pressed={derived.middleShown} action={toggle_middle} />
      </div>
      {derived.writingView ? (
        <nav className="format-tabs" aria-label={text(FRAME_TEXTS.views, en)}>
          {MODES.map((value) => (
            <button
              key={value}
              type="button"
              data-format={value}
              aria-pressed={mode === value}
              disabled={!doc || (value === "word" && !root.can_open("word"))}
              onClick={() => void root.set_mode(value)}
            >
              {text(MODE_TEXTS[value], en)}
            </button>
          ))}
        </nav>
      ) : (
        <span className="format-tabs" />
      )}
      <div className="editor-bar-right">
        <SaveState controller={controller} shown={derived.writingView && doc !== null} en={en} />
        <ToolButton icon="focus" label={text(FRAME_TEXTS.focus, en)} active={prefs.focus} pressed={prefs.focus} action={() => root.set_prefs({ focus: !prefs.focus })} />
        {derived.writingView && (
          <ToolButton
            icon="settings"
            label={text(FRAME_TEXTS.typesetting, en)}
            active={state.inspector}
            pressed={state.inspector}
            controls="type-inspector"
            disabled={!root.can_open("inspector")}
            action={root.toggle_inspector}
          />
        )}
      </div>
    </header>
  );
}
