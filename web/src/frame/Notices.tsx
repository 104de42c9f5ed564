import { useSyncExternalStore } from "react";
import { banner_text, manifest_notice } from "../client/client_texts";
import { base_name } from "../client/items";
import { type TextPair, text } from "../client/language";
import type { Item } from "../client/records";
import type { RootModel } from "../workbench/root_model";
import type { LibraryController } from "../library/library_controller";
import { find_node } from "../library/tree_lookup";
import { FRAME_TEXTS, held_text, reopened_text } from "./frame_texts";

/** What a restarted page says of the manuscript it reopened, held back, or neither. */
function restart_text(controller: LibraryController): TextPair {
  const title = (item: Item) => find_node(controller.tree, item)?.title || base_name(item.rel);
  const { heldDocument: held, reopenedDocument: reopened } = controller;
  if (held) return held_text(title(held));
  if (reopened) return reopened_text(title(reopened));
  return FRAME_TEXTS.restarted;
}

/**
 * Shown once the window has loaded the page anew after its process died,
 * until dismissed. It names the manuscript read again from disk; when the
 * page held back the manuscript it died reopening, it names that one and
 * offers to open it again.
 */
function RestartNotice({ en, controller }: { en: boolean; controller: LibraryController }) {
  const held = controller.heldDocument;
  return (
    <div className="notice restart-notice" role="alert">
      <p>{text(restart_text(controller), en)}</p>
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
