import type { RefObject } from "react";
import { ChaptersView } from "./ChaptersView";
import { MaterialsView } from "./MaterialsView";
import { SettingsPages } from "./SettingsPages";
import { Inspector } from "./Inspector";
import { AtlasView } from "./AtlasView";
import type { RootModel } from "../workbench/root_model";
import { WordPreviewHost } from "./WordPreviewHost";
import { EditorBar } from "./EditorBar";
import { EmptyEditor } from "./EmptyEditor";
import { Notices } from "./Notices";

/**
 * The writing area. The editor host lives as long as the frame, so the
 * editor object survives page changes: it is only hidden.
 */
export function WritingArea({ root, host }: { root: RootModel; host: RefObject<HTMLDivElement | null> }) {
  const { state, derived, controller } = root;
  const doc = controller.doc;
  return (
    <section className="writing">
      <EditorBar root={root} />
      <Notices root={root} />
      <div className="writing-body" data-inspector={String(derived.writingView && state.inspector)}>
        <div className="page-content">
          <div className="editor-host" data-mode={state.mode} ref={host} hidden={!derived.writingView || (state.mode === "word" && doc !== null)} />
          {derived.writingView && state.mode === "word" && doc !== null && <WordPreviewHost root={root} />}
          {derived.writingView && !doc && <EmptyEditor root={root} />}
          <MaterialsView root={root} />
          <ChaptersView root={root} />
          <SettingsPages root={root} />
          <AtlasView root={root} />
        </div>
        {derived.writingView && state.inspector && <Inspector root={root} />}
      </div>
    </section>
  );
}
