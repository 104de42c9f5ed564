import { type KeyboardEvent, type RefObject, useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore } from "react";
import { base_name } from "../client/items";
import type { Hit, Item } from "../client/records";
import { text } from "../client/language";
import { page_takes_escape } from "../ui/WorkspacePage";
import { Icon } from "../ui/Icon";
import { VirtualList } from "../ui/VirtualList";
import { QUERY_LIMIT, type SearchDeps, type SearchKind, SearchModel, type SearchScope, excerpt_parts, scroll_to_show } from "./search_model";
import { SEARCH_TEXTS, match_count } from "./search_texts";

export interface SearchPaneProps {
  kind: SearchKind;
  en: boolean;
  large: boolean;
  folder: Item;
  rootTitle: string;
  doc: Item | null;
  close: () => void;
  /** The pane's way to put the focus back into its field, with the text selected. */
  focusSlot: (focus: (() => void) | null) => void;
  deps: Omit<SearchDeps, "set_timer" | "clear_timer">;
}

const timers = { set_timer: (step: () => void, ms: number) => setTimeout(step, ms), clear_timer: (timer: unknown) => clearTimeout(timer as number) };

function Excerpt({ text, query }: { text: string; query: string }) {
  const parts = excerpt_parts(text, query);
  if (!parts) return <span className="excerpt">{text}</span>;
  return (
    <span className="excerpt">
      {parts[0]}
      <mark>{parts[1]}</mark>
      {parts[2]}
    </span>
  );
}

function summary(state: SearchModel["state"], en: boolean): string {
  if (state.searching) return text(SEARCH_TEXTS.searching, en);
  if (!state.result) return text(SEARCH_TEXTS.prompt, en);
  if (state.result.total === 0) return text(SEARCH_TEXTS.none, en);
  return match_count(state.result.total, en);
}

/** One model for the pane's life, calling the latest deps; it follows the open manuscript. */
function useSearchModel({ kind, doc, folder, deps }: SearchPaneProps) {
  const latest = useRef(deps);
  latest.current = deps;
  const [model] = useState(
    () =>
      new SearchModel(kind, doc, folder, {
        find: (args) => latest.current.find(args),
        flush: () => latest.current.flush(),
        mark: (query) => latest.current.mark(query),
        jump: (hit, query) => latest.current.jump(hit, query),
        ...timers,
      }),
  );
  const state = useSyncExternalStore(model.subscribe, () => model.state);
  useEffect(() => model.set_doc(doc), [model, doc]);
  return { model, state };
}

/** Focuses the field on opening and offers it to the focus slot; Escape closes; leaving ends the model's work. */
function usePaneFocus(model: SearchModel, field: RefObject<HTMLInputElement | null>, focusSlot: SearchPaneProps["focusSlot"], close: () => void) {
  const close_latest = useRef(close);
  close_latest.current = close;
  useEffect(() => {
    field.current?.focus();
    focusSlot(() => {
      field.current?.focus();
      field.current?.select();
    });
    const on_key = (event: globalThis.KeyboardEvent) => {
      if (model.isComposing || !page_takes_escape(event, document)) return;
      event.preventDefault();
      close_latest.current();
    };
    window.addEventListener("keydown", on_key);
    return () => {
      window.removeEventListener("keydown", on_key);
      focusSlot(null);
      model.close();
    };
  }, [model, focusSlot]);
}

function ScopeSelect({ model, scope, en, rootTitle, folder, doc }: { model: SearchModel; scope: SearchScope; en: boolean; rootTitle: string; folder: Item; doc: Item | null }) {
  const folder_label = folder.rel === "" ? rootTitle : folder.rel;
  return (
    <label className="search-scope">
      <span>{text(SEARCH_TEXTS.scope, en)}</span>
      <select value={scope} aria-label={text(SEARCH_TEXTS.scopeField, en)} onChange={(event) => model.set_scope(event.target.value as SearchScope)}>
        <option value="root">{`${text(SEARCH_TEXTS.root, en)} · ${rootTitle}`}</option>
        <option value="folder">{`${text(SEARCH_TEXTS.folder, en)} · ${folder_label}`}</option>
        {doc && <option value="doc">{text(SEARCH_TEXTS.doc, en)}</option>}
      </select>
    </label>
  );
}

function HitRow({ model, hit, index, selected, query }: { model: SearchModel; hit: Hit; index: number; selected: boolean; query: string }) {
  return (
    <button
      type="button"
      className="search-hit"
      title={hit.item.rel}
      data-result={index}
      aria-current={selected ? "true" : undefined}
      onClick={() => void model.open_hit(index)}
    >
      <strong>{base_name(hit.item.rel)}</strong>
      <Excerpt text={hit.excerpt} query={query} />
    </button>
  );
}

/** Finds a text in the open manuscript, the search folder or its whole root, one page of hits at a time. */
export function SearchPane(props: SearchPaneProps) {
  const { kind, en, large, folder, rootTitle, doc, close, focusSlot } = props;
  const { model, state } = useSearchModel(props);
  const field = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const pitch = large ? 104 : 88;
  const heading = text(kind === "find" ? SEARCH_TEXTS.find : SEARCH_TEXTS.search, en);
  usePaneFocus(model, field, focusSlot, close);

  useLayoutEffect(() => {
    if (list.current) list.current.scrollTop = 0;
  }, [state.fresh]);

  const on_key = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing || event.keyCode === 229) return;
    if (!model.key(event.key)) return;
    event.preventDefault();
    const scroller = list.current;
    if (scroller && event.key !== "Enter") scroller.scrollTop = scroll_to_show(scroller.scrollTop, scroller.clientHeight, model.state.selected, pitch);
  };

  const hits = state.result?.hits ?? [];
  const hit_row = (hit: Hit, index: number) => (
    <HitRow key={`${hit.item.root}|${hit.item.rel}|${hit.at}`} model={model} hit={hit} index={index} selected={index === state.selected} query={state.query} />
  );
  return (
    <section className="search-pane" aria-label={heading} data-loaded={hits.length}>
      <header>
        <h2>{heading}</h2>
        <button type="button" className="tool" aria-label={text(SEARCH_TEXTS.close, en)} title={text(SEARCH_TEXTS.close, en)} onClick={close}>
          <Icon name="close" size={16} />
        </button>
      </header>
      <label className="search-input">
        <Icon name="search" size={17} />
        <input
          ref={field}
          type="search"
          value={state.typed}
          maxLength={QUERY_LIMIT}
          aria-label={text(SEARCH_TEXTS.field, en)}
          placeholder={text(SEARCH_TEXTS.placeholder, en)}
          onChange={(event) => model.type(event.target.value)}
          onCompositionStart={() => model.compose(true)}
          onCompositionEnd={(event) => {
            model.type(event.currentTarget.value);
            model.compose(false);
          }}
          onKeyDown={on_key}
        />
      </label>
      <ScopeSelect model={model} scope={state.scope} en={en} rootTitle={rootTitle} folder={folder} doc={doc} />
      <div className="search-summary">
        <span role="status">{summary(state, en)}</span>
        {state.query !== "" && (
          <button type="button" aria-label={text(SEARCH_TEXTS.refreshResults, en)} onClick={model.refresh}>
            {text(SEARCH_TEXTS.refresh, en)}
          </button>
        )}
      </div>
      {state.error !== "" && <p role="alert">{state.error}</p>}
      <VirtualList className="search-results" items={hits} height={pitch} label={text(SEARCH_TEXTS.results, en)} row={hit_row} scrollRef={list} />
      {state.result && hits.length < state.result.total && (
        <button type="button" className="more-hits" disabled={state.loadingMore} onClick={() => void model.more()}>
          {text(state.loadingMore ? SEARCH_TEXTS.loadingMore : SEARCH_TEXTS.more, en)}
        </button>
      )}
    </section>
  );
}
