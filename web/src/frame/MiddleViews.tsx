// The middle column in the writing view: the head with its segments and
// place picker, then the list of the current folder or the open document's details.
import { useCallback, useState, useSyncExternalStore } from "react";
import type { Item } from "../client/records";
import { text } from "../client/language";
import type { LibraryController } from "../library/library_controller";
import { find_node } from "../library/tree_lookup";
import { document_title } from "../tree/tree_rows";
import type { RootModel } from "../workbench/root_model";
import { DetailsPanel, type DetailsPanelProps } from "../manuscripts/DetailsPanel";
import { ManuscriptList } from "../manuscripts/ManuscriptList";
import { ScopePicker } from "../manuscripts/ScopePicker";
import { MANUSCRIPTS_TEXTS } from "../manuscripts/manuscripts_texts";

function Segments({ root, details }: { root: RootModel; details: boolean }) {
  const { en } = root.state.prefs;
  const segment = (shows_details: boolean, label: string) => {
    const active = details === shows_details;
    return (
      <button type="button" className={active ? "active" : undefined} aria-pressed={active} onClick={() => root.show_segment(shows_details)}>
        {label}
      </button>
    );
  };
  return (
    <div className="segments">
      {segment(false, text(MANUSCRIPTS_TEXTS.listSegment, en))}
      {segment(true, text(MANUSCRIPTS_TEXTS.detailsSegment, en))}
    </div>
  );
}

function detail_title(root: RootModel): string {
  const { controller } = root;
  const { en } = root.state.prefs;
  if (!controller.doc) return text(MANUSCRIPTS_TEXTS.detailsTitle, en);
  const node = find_node(controller.tree, controller.doc);
  return document_title(node ?? { rel: controller.doc.rel, title: "", folder: false }, en);
}

/** The details panel with the statistics as they come in: a new count renders the panel alone. */
function LiveDetails({ controller, ...props }: Omit<DetailsPanelProps, "analysis"> & { controller: LibraryController }) {
  useSyncExternalStore(controller.analysisChanges.subscribe, () => controller.analysisChanges.version);
  return <DetailsPanel analysis={controller.analysis} {...props} />;
}

export function MiddleViews({ root }: { root: RootModel }) {
  const { controller, state, derived } = root;
  const { en } = state.prefs;
  const context = useCallback((item: Item, x: number, y: number) => root.open_context_menu({ item, folder: false, x, y }), [root]);
  const open = useCallback((item: Item) => root.choose(item, false), [root]);
  const trash = useCallback((item: Item, name: string) => root.open_name_dialog({ kind: "remove", at: item, text: name }), [root]);
  // Outline-only hides this head too, so it lives here; it belongs to one
  // showing of the details panel and starts off each time the panel comes up.
  const [outlineOnly, setOutlineOnly] = useState(false);
  if (outlineOnly && !derived.detailsShown) setOutlineOnly(false);
  return (
    <>
      {!outlineOnly && (
        <div className="middle-head">
          <Segments root={root} details={derived.detailsShown} />
          <ScopePicker dir={controller.dir} tree={controller.tree} select={root.choose_scope} en={en} />
        </div>
      )}
      {derived.detailsShown ? (
        <LiveDetails
          controller={controller}
          title={detail_title(root)}
          en={en}
          doc={controller.doc}
          jump={root.jump_to_heading}
          open={root.open_detail_action}
          outlineOnly={outlineOnly}
          setOutlineOnly={setOutlineOnly}
        />
      ) : (
        <ManuscriptList
          tree={controller.tree}
          dir={controller.dir}
          current={controller.doc}
          en={en}
          filter={state.filter}
          setFilter={root.set_filter}
          open={open}
          context={context}
          trash={trash}
        />
      )}
    </>
  );
}
