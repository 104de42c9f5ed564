import { CleanupSection } from "./CleanupSection";
import type { RootModel } from "../workbench/root_model";
import { TypesettingPanel } from "../typesetting/TypesettingPanel";
import { typeset_editor } from "../library/typeset_editor";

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
      format={root.apply_format}
      section={() => <CleanupSection root={root} />}
    />
  );
}
