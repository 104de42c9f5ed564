import { useCallback, useMemo } from "react";
import type { Hit, Item } from "../client/records";
import { LIBRARY_NAME } from "../client/client_texts";
import { text } from "../client/language";
import { place_root_label } from "../manuscripts/places";
import type { RootModel } from "../workbench/root_model";
import { SearchPane } from "../search/SearchPane";
import { open_hit, search_library } from "../search/search_actions";

/** The search pane as the middle column holds it; a new pane for each kind. */
export function SearchColumn({ root }: { root: RootModel }) {
  const { controller, state } = root;
  const { en, uiSize } = state.prefs;
  const kind = state.page === "find" ? "find" : "search";
  const folder = state.searchFolder;
  const folder_root = controller.tree.roots.find((candidate) => candidate.id === folder.root);
  const root_title = folder_root ? place_root_label(folder_root, en) : text(LIBRARY_NAME, en);
  const focus_slot = useCallback((focus: (() => void) | null) => {
    root.queryFocus = focus;
  }, [root]);
  const deps = useMemo(
    () => ({
      find: (args: { at: Item; query: string; offset: number }) => search_library(root.call, args),
      flush: async () => controller.session?.flush(),
      mark: (query: string) => controller.session?.mark(query),
      jump: (hit: Hit, query: string) => open_hit(controller, hit, query, root),
    }),
    [root, controller],
  );
  return (
    <SearchPane
      key={kind}
      kind={kind}
      en={en}
      large={uiSize === "large"}
      folder={folder}
      rootTitle={root_title}
      doc={controller.doc}
      close={root.close_page}
      focusSlot={focus_slot}
      deps={deps}
    />
  );
}
