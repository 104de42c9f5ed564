import { useCallback, useMemo } from "react";
import type { Item } from "../client/records";
import type { RootModel } from "../workbench/root_model";
import { LibraryTree } from "../tree/LibraryTree";
import { type MoveRequest, move_change } from "../tree/tree_drag";

/** The library tree as the sidebar shows it: current rows marked only in the writing view when not searching. */
export function SidebarTree({ root }: { root: RootModel }) {
  const { controller, derived } = root;
  const marked = derived.writingView && !derived.searching;
  // The controller keeps one set and changes it in place: a copy per change lets the tree skip renders that leave it alone.
  const open_key = [...controller.opened].join("\n");
  const open = useMemo(() => new Set(controller.opened), [open_key]);
  const context = useCallback((item: Item, folder: boolean, x: number, y: number) => root.open_context_menu({ item, folder, x, y }), [root]);
  const move = useCallback((request: MoveRequest) => void controller.mutate(move_change(request)), [controller]);
  return (
    <LibraryTree
      tree={controller.tree}
      dir={marked ? controller.dir : null}
      current={marked ? controller.doc : null}
      en={root.state.prefs.en}
      open={open}
      toggle={controller.toggle}
      select={root.choose}
      context={context}
      move={move}
    />
  );
}
