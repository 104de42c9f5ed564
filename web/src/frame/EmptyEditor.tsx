import { text } from "../client/language";
import type { RootModel } from "../workbench/root_model";
import { FRAME_TEXTS } from "./frame_texts";

/** What the writing area shows without an open document. */
export function EmptyEditor({ root }: { root: RootModel }) {
  const { en } = root.state.prefs;
  const offline = root.derived.currentRoot?.online === false;
  return (
    <div className="empty-editor">
      <h2>{text(FRAME_TEXTS.startWriting, en)}</h2>
      <p>
        <button type="button" className="primary" disabled={offline} onClick={() => root.new_document()}>
          {text(FRAME_TEXTS.newManuscript, en)}
        </button>
        <kbd>Ctrl+N</kbd>
      </p>
      {offline && (
        <button type="button" onClick={() => void root.run_pick_folder("mount")}>
          {text(FRAME_TEXTS.reconnect, en)}
        </button>
      )}
    </div>
  );
}
