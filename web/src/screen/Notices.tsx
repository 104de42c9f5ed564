import { MANIFEST_NOTICE, banner_text } from "../client/banners";
import type { LibraryController } from "../library/library_controller";

/** The error banner, or the manifest notice when the current root's manifest could not be read. */
export function Notices({ controller }: { controller: LibraryController }) {
  const { en, error } = controller;
  if (error) {
    return (
      <div className="notice error-banner" role="alert">
        <p>{banner_text(error, en)}</p>
        {controller.session?.isDirty && (
          <button type="button" onClick={() => void controller.dirtyCopy()}>
            {en ? "Save a copy" : "另存副本"}
          </button>
        )}
        <button type="button" aria-label={en ? "Dismiss" : "关闭提示"} onClick={() => controller.setError("")}>
          ×
        </button>
      </div>
    );
  }
  const root = controller.tree.roots.find((candidate) => candidate.id === controller.dir.root);
  if (!root?.warning) return null;
  return (
    <div className="notice manifest-notice" role="status">
      <p>{MANIFEST_NOTICE[en ? 1 : 0]}</p>
    </div>
  );
}
