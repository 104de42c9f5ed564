import { type CSSProperties, type RefObject, useLayoutEffect } from "react";
import type { Prefs } from "../client/prefs";
import { ColumnDivider } from "../columns/ColumnDivider";
import { ContextMenu } from "../dialogs/ContextMenu";
import { ExportChoices } from "../dialogs/ExportChoices";
import { NameForm } from "../dialogs/NameForm";
import { Sheet } from "../dialogs/Sheet";
import { banner_text } from "../client/client_texts";
import { text } from "../client/language";
import { NAME_DIALOG_TITLES } from "../dialogs/dialogs_texts";
import { can_undo } from "../dialogs/name_dialog";
import type { RootModel } from "../workbench/root_model";
import { FRAME_TEXTS } from "./frame_texts";
import { MiddleColumn } from "./MiddleColumn";
import { Sidebar } from "./Sidebar";
import { WritingArea } from "./WritingArea";

function typesetting_variables(prefs: Prefs): CSSProperties {
  return {
    "--text-size": `${prefs.size}px`,
    "--leading": String(prefs.leading),
    "--paragraph-gap": `${prefs.gap}px`,
    "--text-width": `${prefs.width}px`,
    "--indent": `${prefs.indent}em`,
    "--text-align": prefs.align,
  } as CSSProperties;
}

/**
 * The text's size, line height, gaps, width or indent changed the lines'
 * heights under the editor, which sees no change of its own: it measures
 * again, so that the line numbers beside the text follow at once.
 */
function useMeasureOnLayout(root: RootModel, layout: CSSProperties): void {
  const key = JSON.stringify(layout);
  useLayoutEffect(() => root.controller.session?.measure(), [key]);
}

/** The three columns with their dividers, and the overlays on top. */
export function Frame({ root, host }: { root: RootModel; host: RefObject<HTMLDivElement | null> }) {
  const { state, derived, controller } = root;
  const { prefs } = state;
  const { en } = prefs;
  const layout = typesetting_variables(prefs);
  useMeasureOnLayout(root, layout);
  const sidebar = derived.leftShown || !prefs.focus;
  const sidebar_divider = derived.leftShown && !prefs.focus;
  const layout_key = [sidebar, derived.leftShown, derived.middleShown, derived.searching].join();
  const name_sheet = state.nameDialog && !derived.nameInline ? state.nameDialog : null;
  return (
    <>
      <div
        className="workbench"
        style={layout}
        data-typewriter={String(prefs.typewriter)}
        data-focus={String(prefs.focus)}
        data-left={String(derived.leftShown)}
        data-middle={String(derived.middleShown)}
      >
        {sidebar && <Sidebar root={root} rail={!derived.leftShown} />}
        {sidebar_divider && <ColumnDivider column="sidebar" en={en} layoutKey={layout_key} />}
        {derived.middleShown && <MiddleColumn root={root} />}
        {derived.middleShown && <ColumnDivider column="middle" en={en} layoutKey={layout_key} />}
        <WritingArea root={root} host={host} />
      </div>
      {state.exportDialog && (
        <Sheet title={text(FRAME_TEXTS.exportSheet, en)} close={root.close_export_dialog} en={en}>
          {state.exportMessage && <p role="alert">{banner_text(state.exportMessage, en)}</p>}
          <ExportChoices doc={state.exportDialog.document} dir={state.exportDialog.folder} en={en} run={root.run_export} busy={state.exportBusy} />
        </Sheet>
      )}
      {state.contextMenu && (
        <ContextMenu request={state.contextMenu} roots={controller.tree.roots} en={en} run={root.run_context_action} close={root.close_context_menu} />
      )}
      {name_sheet && (
        <Sheet
          title={text(NAME_DIALOG_TITLES[name_sheet.kind], en)}
          close={root.close_name_dialog}
          en={en}
          enter={can_undo(name_sheet.kind) ? root.submit_name_dialog : undefined}
        >
          <NameForm dialog={name_sheet} tree={controller.tree} en={en} edit={root.edit_name_dialog} close={root.close_name_dialog} submit={root.submit_name_dialog} />
        </Sheet>
      )}
    </>
  );
}
