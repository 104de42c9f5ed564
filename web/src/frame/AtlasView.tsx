// The application root's hand-off to the outline page: its start tab and
// scope, the open manuscript and caret, the leave-guard slot and the jump.
import { useLayoutEffect, useState } from "react";
import { parent_item } from "../client/items";
import type { RootModel } from "../workbench/root_model";
import { OutlinePage } from "../outlinepage/OutlinePage";
import { jump_to_entry } from "../outlinepage/entry_jump";

export function AtlasView({ root }: { root: RootModel }) {
  const { state, controller } = root;
  const [host, setHost] = useState(root.contextHost);
  // The middle column's list host is set while the frame commits: take it up after every render.
  useLayoutEffect(() => {
    if (root.contextHost !== host) setHost(root.contextHost);
  });
  if (state.page !== "atlas") return null;
  const doc = controller.doc;
  const start = state.atlasStart;
  return (
    <OutlinePage
      key={start}
      start={start}
      contextHost={host}
      setLeaveGuard={root.set_leave_guard}
      scope={start === "chapter" && doc ? parent_item(doc) : controller.dir}
      doc={doc}
      caret={doc ? (controller.session?.caret() ?? 0) : 0}
      workspace={controller.tree}
      en={state.prefs.en}
      flush={async () => controller.session?.flush()}
      jump={(node) => jump_to_entry(controller, node, state.prefs.en, root)}
      close={root.close_page}
      call={root.call}
    />
  );
}
