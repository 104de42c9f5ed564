// The application root's hand-off to the split preview and chapter management.
import type { RootModel } from "../workbench/root_model";
import { ChapterManager } from "./ChapterManager";
import { SplitPreview } from "./SplitPreview";
import { split_open_document } from "./split_flow";

export function ChaptersView({ root }: { root: RootModel }) {
  const { state, controller } = root;
  const { en } = state.prefs;
  if (state.page === "split") {
    return (
      <SplitPreview
        analysis={controller.analysis}
        en={en}
        apply={(mode) => {
          root.close_page();
          root.close_name_dialog();
          void split_open_document(controller, root.call, mode);
        }}
        close={root.close_page}
      />
    );
  }
  if (state.page === "manage") {
    return <ChapterManager tree={controller.tree} folder={controller.dir} en={en} close={root.close_page} move={(change) => controller.mutate(change)} />;
  }
  return null;
}
