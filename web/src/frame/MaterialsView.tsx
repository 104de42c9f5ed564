// The application root's hand-off to the materials page: the current
// folder's root, its title, the open document when it lies there, and the
// controller's queue for every change.
import { useLayoutEffect, useState } from "react";
import { folder_label } from "../dialogs/name_dialog";
import type { RootModel } from "../workbench/root_model";
import { MaterialsPage } from "../materials/MaterialsPage";

export function MaterialsView({ root }: { root: RootModel }) {
  const { state, controller } = root;
  const [host, setHost] = useState(root.contextHost);
  // The middle column's list host is set while the frame commits: take it up after every render.
  useLayoutEffect(() => {
    if (root.contextHost !== host) setHost(root.contextHost);
  });
  const kind = state.materials;
  if (!kind) return null;
  const { en } = state.prefs;
  const id = controller.dir.root;
  const doc = controller.doc;
  return (
    <MaterialsPage
      key={`${id}:${kind}`}
      kind={kind}
      contextHost={host}
      root={id}
      title={folder_label({ root: id, rel: "" }, controller.tree, en)}
      at={doc && doc.root === id ? doc : null}
      library={controller.tree}
      en={en}
      change={(change) => controller.mutate(change, true)}
      open={(item) => root.choose(item, false)}
      close={root.close_page}
      call={root.call}
      store={root.store}
    />
  );
}
