import { type KeyboardEvent, useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore } from "react";
import { base_name } from "../client/items";
import type { Item } from "../client/records";
import { page_takes_escape } from "../ui/WorkspacePage";
import { Icon } from "../ui/Icon";
import { VirtualList } from "../ui/VirtualList";
import { type Hit, QUERY_LIMIT, type SearchDeps, type SearchKind, SearchModel, type SearchScope, excerpt_parts, scroll_to_show } from "./search_model";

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
  if (state.searching) return en ? "Searching…" : "正在检索…";
  if (!state.result) return en ? "Enter text to search" : "输入文字开始查找";
  if (state.result.total === 0) return en ? "No matches" : "没有找到匹配的正文";
  return en ? `${state.result.total} matches` : `共 ${state.result.total} 处`;
}

/** Finds a text in the open manuscript, the search folder or its whole root, one page of hits at a time. */
export function SearchPane({ kind, en, large, folder, rootTitle, doc, close, focusSlot, deps }: SearchPaneProps) {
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
  const field = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const pitch = large ? 104 : 88;
  const text = (zh: string, english: string) => (en ? english : zh);
  const heading = kind === "find" ? text("文内查找", "Find in manuscript") : text("全书查找", "Search manuscripts");
  const close_latest = useRef(close);
  close_latest.current = close;

  useEffect(() => model.set_doc(doc), [model, doc]);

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
  const folder_label = folder.rel === "" ? rootTitle : folder.rel;
  const hit_row = (hit: Hit, index: number) => (
    <button
      type="button"
      key={`${hit.item.root}|${hit.item.rel}|${hit.at}`}
      className="search-hit"
      title={hit.item.rel}
      data-result={index}
      aria-current={index === state.selected ? "true" : undefined}
      onClick={() => void model.open_hit(index)}
    >
      <strong>{base_name(hit.item.rel)}</strong>
      <Excerpt text={hit.excerpt} query={state.query} />
    </button>
  );
  return (
    <section className="search-pane" aria-label={heading} data-loaded={hits.length}>
      <header>
        <h2>{heading}</h2>
        <button type="button" className="tool" aria-label={text("关闭查找", "Close search")} title={text("关闭查找", "Close search")} onClick={close}>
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
          aria-label={text("搜索文字", "Search text")}
          placeholder={text("搜索正文或人名", "Search text or a name")}
          onChange={(event) => model.type(event.target.value)}
          onCompositionStart={() => model.compose(true)}
          onCompositionEnd={(event) => {
            model.type(event.currentTarget.value);
            model.compose(false);
          }}
          onKeyDown={on_key}
        />
      </label>
      <label className="search-scope">
        <span>{text("范围", "Scope")}</span>
        <select value={state.scope} aria-label={text("搜索范围", "Search scope")} onChange={(event) => model.set_scope(event.target.value as SearchScope)}>
          <option value="root">{`${text("整部作品", "Entire library")} · ${rootTitle}`}</option>
          <option value="folder">{`${text("当前文件夹", "Current folder")} · ${folder_label}`}</option>
          {doc && <option value="doc">{text("当前文稿", "Current manuscript")}</option>}
        </select>
      </label>
      <div className="search-summary">
        <span role="status">{summary(state, en)}</span>
        {state.query !== "" && (
          <button type="button" aria-label={text("刷新结果", "Refresh results")} onClick={model.refresh}>
            {text("刷新", "Refresh")}
          </button>
        )}
      </div>
      {state.error !== "" && <p role="alert">{state.error}</p>}
      <VirtualList className="search-results" items={hits} height={pitch} label={text("搜索结果", "Search results")} row={hit_row} scrollRef={list} />
      {state.result && hits.length < state.result.total && (
        <button type="button" className="more-hits" disabled={state.loadingMore} onClick={() => void model.more()}>
          {state.loadingMore ? text("读取中…", "Loading…") : text("更多结果", "More results")}
        </button>
      )}
    </section>
  );
}
