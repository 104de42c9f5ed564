import { useSyncExternalStore } from "react";
import { banner_text, manifest_notice } from "../client/client_texts";
import { base_name } from "../client/items";
import { text } from "../client/language";
import type { RootModel } from "../workbench/root_model";
import type { LibraryController } from "../library/library_controller";
import { find_node } from "../library/tree_lookup";
import { FRAME_TEXTS, held_text } from "./frame_texts";

/**
 * Shown once the window has loaded the page anew after its process died,
 * until dismissed; when the page held back the manuscript it died
 * reopening, the notice names it and offers to open it again.
 */
function RestartNotice({ en, controller }: { en: boolean; controller: LibraryController }) {
  const held = controller.heldDocument;
  const held_name = held ? find_node(controller.tree, held)?.title || base_name(held.rel) : "";
  return (
    <div className="notice restart-notice" role="alert">
      <p>{held ? text(held_text(held_name), en) : text(FRAME_TEXTS.restarted, en)}</p>
      {held && (
        <button type="button" className="reopen-held" onClick={controller.reopenHeld}>
          {text(FRAME_TEXTS.reopenHeld, en)}
        </button>
      )}
      <button type="button" aria-label={text(FRAME_TEXTS.dismiss, en)} onClick={controller.dismissRestartNotice}>
        ×
      </button>
    </div>
  );
}

/** The notice of a restarted page, then the error banner or the manifest notice. */
export function Notices({ root }: { root: RootModel }) {
  const { controller } = root;
  const { en } = root.state.prefs;
  return (
    <>
      {controller.restartNotice && <RestartNotice en={en} controller={controller} />}
      <FailureNotices root={root} />
    </>
  );
}

/**
 * The error banner, or the manifest notice. A copy and a reload are offered
 * only while the editor holds text its saving could not store: after any
 * other failure (a refused import, say) they would only mislead. Whether
 * the editor is stuck changes with its save status, so the banner follows it.
 */
function FailureNotices({ root }: { root: RootModel }) {
  const { controller } = root;
  useSyncExternalStore(controller.statusChanges.subscribe, () => controller.statusChanges.version);
  const { en } = root.state.prefs;
  const doc = controller.doc;
  if (controller.error) {
    const session = controller.session;
    const stuck = session !== null && session.isDirty && session.saveFailed;
    return (
      <div className="notice error-banner" role="alert">
        <p>{banner_text(controller.error, en)}</p>
        {stuck && (
          <button type="button" onClick={() => void controller.dirtyCopy()}>
            {text(FRAME_TEXTS.saveCopy, en)}
          </button>
        )}
        {stuck && doc && (
          <button type="button" onClick={() => root.open_name_dialog({ kind: "reload", at: doc, text: base_name(doc.rel) })}>
            {text(FRAME_TEXTS.reload, en)}
          </button>
        )}
        <button type="button" aria-label={text(FRAME_TEXTS.dismiss, en)} onClick={() => controller.setError("")}>
          ×
        </button>
      </div>
    );
  }
  const warning = root.derived.currentRoot?.warning;
  if (!warning) return null;
  return (
    <div className="notice manifest-notice" role="status">
      <p>{manifest_notice(warning, en)}</p>
    </div>
  );
}
