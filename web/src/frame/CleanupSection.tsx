import { item_key } from "../client/items";
import type { RootModel } from "../workbench/root_model";
import { CleanupPanel } from "../cleanup/CleanupPanel";
import { apply_tidy, folder_tidy } from "../cleanup/tidy_apply";
import { type ApplyTidy, tidy_editor } from "../cleanup/tidy_editor";

/** The cleanup panel as the root hosts it: a fresh one for every open document. */
export function CleanupSection({ root }: { root: RootModel }) {
  const { controller } = root;
  const apply: ApplyTidy = (editor, previewed, result) => apply_tidy(editor, previewed, result, root);
  return (
    <CleanupPanel
      key={controller.doc ? item_key(controller.doc) : "empty"}
      en={root.state.prefs.en}
      session={tidy_editor(controller.session)}
      apply={apply}
      folder={folder_tidy(controller, root.call)}
    />
  );
}
