import type { RootModel } from "../workbench/root_model";

/** What the writing area shows without an open document. */
export function EmptyEditor({ root }: { root: RootModel }) {
  const { en } = root.state.prefs;
  const offline = root.derived.currentRoot?.online === false;
  return (
    <div className="empty-editor">
      <h2>{en ? "Start writing" : "开始写作"}</h2>
      <p>
        <button type="button" className="primary" disabled={offline} onClick={() => root.new_document()}>
          {en ? "New Manuscript" : "新建文稿"}
        </button>
        <kbd>Ctrl+N</kbd>
      </p>
      {offline && (
        <button type="button" onClick={() => void root.run_pick_folder("mount")}>
          {en ? "Reconnect folder" : "重新授权文件夹"}
        </button>
      )}
    </div>
  );
}
