// The application root's hand-off to the split preview and chapter management.
import { useSyncExternalStore } from "react";
import type { RootModel } from "../workbench/root_model";
import { ChapterManager } from "../chapters/ChapterManager";
import { SplitPreview } from "../chapters/SplitPreview";
import { split_open_document } from "../chapters/split_flow";

/** The split preview with the headings as they come in: a new count renders this page alone. */
function SplitPage({ root }: { root: RootModel }) {
  const { controller } = root;
  useSyncExternalStore(controller.analysisChanges.subscribe, () => controller.analysisChanges.version);
  return (
    <SplitPreview
      analysis={controller.analysis}
      en={root.state.prefs.en}
      apply={(mode) => {
        root.close_page();
        root.close_name_dialog();
        void split_open_document(controller, root.call, mode);
      }}
      close={root.close_page}
    />
  );
}

export function ChaptersView({ root }: { root: RootModel }) {
  const { state, controller } = root;
  if (state.page === "split") return <SplitPage root={root} />;
  if (state.page === "manage") {
    return <ChapterManager tree={controller.tree} folder={controller.dir} en={state.prefs.en} close={root.close_page} move={(change) => controller.mutate(change)} />;
  }
  return null;
}
