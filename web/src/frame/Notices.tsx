import { MANIFEST_NOTICE, banner_text } from "../client/banners";
import { base_name } from "../client/items";
import type { RootModel } from "../workbench/root_model";

/** The error banner (with a copy and a reload while the editor holds unsaved text), or the manifest notice. */
export function Notices({ root }: { root: RootModel }) {
  const { controller } = root;
  const { en } = root.state.prefs;
  const doc = controller.doc;
  if (controller.error) {
    const dirty = controller.session?.isDirty === true;
    return (
      <div className="notice error-banner" role="alert">
        <p>{banner_text(controller.error, en)}</p>
        {dirty && (
          <button type="button" onClick={() => void controller.dirtyCopy()}>
            {en ? "Save a copy" : "另存副本"}
          </button>
        )}
        {dirty && doc && (
          <button type="button" onClick={() => root.open_name_dialog({ kind: "reload", at: doc, text: base_name(doc.rel) })}>
            {en ? "Reload" : "重新读取"}
          </button>
        )}
        <button type="button" aria-label={en ? "Dismiss" : "关闭提示"} onClick={() => controller.setError("")}>
          ×
        </button>
      </div>
    );
  }
  if (!root.derived.currentRoot?.warning) return null;
  return (
    <div className="notice manifest-notice" role="status">
      <p>{MANIFEST_NOTICE[en ? 1 : 0]}</p>
    </div>
  );
}
