// One root's ideas, tags or trash in the writing area, with its entry list in
// the middle column. The host builds a fresh page for every root and kind.
import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import type { CallCommand } from "../client/commands";
import type { Change, Item, Tree } from "../client/records";
import type { KeyStore } from "../client/storage";
import { BACK_TO_MANUSCRIPT } from "../client/client_texts";
import { text } from "../client/language";
import { Icon } from "../ui/Icon";
import { ContextList, type ContextEntry } from "./ContextList";
import { IdeasSection, idea_entries } from "./IdeasSection";
import { MaterialsModel } from "./materials_model";
import type { MaterialsKind } from "./records";
import { TagsSection, tag_entries } from "./TagsSection";
import { LOADING, MATERIALS_TEXTS, PAGE_TITLES, error_message } from "./materials_texts";
import { TrashSection, trash_entries } from "./TrashSection";

export interface MaterialsPageProps {
  kind: MaterialsKind;
  contextHost: HTMLElement | null;
  root: string;
  title: string;
  at: Item | null;
  /** The library as the controller last took it in: a new tree after every change. */
  library: Tree;
  en: boolean;
  change: (change: Change) => Promise<void>;
  open: (item: Item) => void;
  close: () => void;
  call: CallCommand;
  store: KeyStore | null;
}

export function MaterialsPage(props: MaterialsPageProps) {
  const { kind, root, title, en, call } = props;
  const [model] = useState(
    () => new MaterialsModel({ kind, root, title, call, change: props.change, store: props.store, events: window }),
  );
  useSyncExternalStore(model.subscribe, () => model.version);
  const page = useRef<HTMLElement>(null);
  const heading = useRef<HTMLHeadingElement>(null);
  const composer = useRef<HTMLTextAreaElement>(null);

  useEffect(() => {
    heading.current?.focus({ preventScroll: true });
    return model.start();
  }, [model]);

  // What is trashed or restored elsewhere in the window shows up here at once.
  const seen_library = useRef(props.library);
  useEffect(() => {
    if (seen_library.current === props.library) return;
    seen_library.current = props.library;
    if (kind === "trash") model.reload();
  }, [props.library, kind, model]);

  const { materials, error, busy, purge } = model.state;
  const waiting = materials === null && error === "";
  const sections = {
    notes: { entries: () => idea_entries(model, () => composer.current), empty: MATERIALS_TEXTS.noIdeas },
    tags: { entries: () => tag_entries(model), empty: MATERIALS_TEXTS.noTags },
    trash: { entries: () => trash_entries(model, page), empty: MATERIALS_TEXTS.trashEmpty },
  };
  const entries: ContextEntry[] = sections[kind].entries();
  const page_title = text(PAGE_TITLES[kind], en);
  return (
    <section ref={page} className="materials-page" data-kind={kind}>
      <header className="materials-head">
        <p className="materials-root">
          <Icon name="folder" size={14} />
          <span>{title}</span>
        </p>
        <h1 ref={heading} tabIndex={-1}>
          {page_title}
        </h1>
      </header>
      {error !== "" && <p role="alert">{error_message(error, en)}</p>}
      {waiting && <p>{text(LOADING, en)}</p>}
      {materials && kind === "notes" && <IdeasSection model={model} en={en} composer={composer} />}
      {materials && kind === "tags" && <TagsSection model={model} en={en} at={props.at} open={props.open} />}
      {materials && kind === "trash" && <TrashSection model={model} en={en} call={call} />}
      <button type="button" className="page-back materials-back" onClick={props.close}>
        {`‹ ${text(BACK_TO_MANUSCRIPT, en)}`}
      </button>
      <ContextList
        host={props.contextHost}
        label={page_title}
        entries={entries}
        busy={waiting}
        disabled={busy || purge !== null}
        empty={text(sections[kind].empty, en)}
        en={en}
      />
    </section>
  );
}
