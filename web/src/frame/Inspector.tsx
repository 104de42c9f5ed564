import { CleanupSection } from "./CleanupSection";
import type { RootModel } from "../workbench/root_model";
import { TypesettingPanel } from "../typesetting/TypesettingPanel";
import { typeset_editor } from "../library/typeset_editor";
import { apply_format } from "../formatting/format_apply";
import type { TextStyle } from "../formatting/format_selection";

/** A palette style from the typesetting panel, applied to the open document. */
function format_open_document(root: RootModel, style: TextStyle): void {
  const session = root.session();
  apply_format(typeset_editor(session), style, {
    mode: root.state.mode,
    word_range: () => root.rangeReader?.() ?? null,
    enter_edit: root.enter_edit,
    after_frame: (step) =>
      root.next_frame(() => {
        if (root.session() === session) step();
      }),
  });
}

/** The typesetting panel beside the text, wired to the workbench's preferences, the open editor and the cleanup controls. */
export function Inspector({ root }: { root: RootModel }) {
  const { state, controller } = root;
  return (
    <TypesettingPanel
      prefs={state.prefs}
      change={root.set_prefs}
      close={root.close_inspector}
      editMode={state.mode === "edit"}
      hasDocument={controller.doc !== null}
      editor={typeset_editor(controller.session)}
      format={(style) => format_open_document(root, style)}
      section={() => <CleanupSection root={root} />}
    />
  );
}
