// The outline page: a scope's book outline as a filterable list, the book
// as a mind map and one chapter as a mind map. While a map holds unsaved
// work, every way out of the page waits for it.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { type CallCommand, call_command, failure_text } from "../client/commands";
import { base_name, item_key, same_item } from "../client/items";
import type { Item, Tree } from "../client/records";
import { WorkspacePage } from "../ui/WorkspacePage";
import type { ExportDeps } from "../mindmap/export/export_map";
import { MindMap } from "../mindmap/MindMap";
import { book_tree } from "../outline/book_tree";
import { chapter_tree } from "../outline/chapter_tree";
import type { OutlineEntry, OutlineNode, Paragraph } from "../outline/outline_node";
import { Icon } from "../ui/Icon";
import { ChapterControls } from "./ChapterControls";
import { ContextList } from "../materials/ContextList";
import { OutlineList } from "./OutlineList";
import {
  type AtlasTab,
  type ChapterChoice,
  book_map_key,
  chapter_map_key,
  chapter_pick,
  outline_rows,
  scope_choices,
  scope_label,
  visible_rows,
} from "./outline_page_model";

export type LeaveGuard = (step: () => void) => void;

export interface OutlinePageProps {
  start: "outline" | "chapter";
  contextHost: HTMLElement | null;
  /** Fills the root's leave-guard slot while the page is shown; null empties it. */
  setLeaveGuard: (guard: LeaveGuard | null) => void;
  scope: Item;
  doc: Item | null;
  caret: number;
  workspace: Tree;
  en: boolean;
  flush: () => Promise<void>;
  jump: (node: OutlineNode) => Promise<void>;
  close: () => void;
  call?: CallCommand;
  exports?: ExportDeps;
}

/** Holds navigation back while the map is blocked and runs the last one held when it is free. */
function useLeaveGuard(setLeaveGuard: OutlinePageProps["setLeaveGuard"]) {
  const [blocked, setBlocked] = useState(false);
  const blockedNow = useRef(false);
  const pending = useRef<(() => void) | null>(null);
  const guard = useCallback<LeaveGuard>((step) => {
    // A title being typed in the map is committed first, which may block.
    (document.activeElement as HTMLElement | null)?.blur?.();
    if (blockedNow.current) pending.current = step;
    else step();
  }, []);
  const onBlocked = useCallback((flag: boolean) => {
    blockedNow.current = flag;
    setBlocked(flag);
    const step = pending.current;
    if (!flag && step) {
      pending.current = null;
      step();
    }
  }, []);
  useEffect(() => {
    setLeaveGuard(guard);
    return () => setLeaveGuard(null);
  }, [guard, setLeaveGuard]);
  return { blocked, blockedNow, guard, onBlocked };
}

/** The scope's summaries; an answer for an earlier scope or regeneration is dropped. */
function useBookOutline(props: OutlinePageProps, scope: Item, regeneration: number, setError: (text: string) => void) {
  const { call = call_command, flush } = props;
  const [entries, setEntries] = useState<OutlineEntry[]>([]);
  const [loading, setLoading] = useState(true);
  useEffect(() => {
    let current = true;
    setLoading(true);
    setEntries([]);
    setError("");
    (async () => {
      try {
        await flush();
        const answer = await call("book_outline", { at: scope });
        if (current) setEntries(answer);
      } catch (failure) {
        if (current) setError(failure_text(failure));
      } finally {
        if (current) setLoading(false);
      }
    })();
    return () => {
      current = false;
    };
  }, [scope.root, scope.rel, regeneration]);
  return { entries, loading };
}

export function OutlinePage(props: OutlinePageProps) {
  const { en, doc, caret, workspace, call = call_command } = props;
  const [tab, setTab] = useState<AtlasTab>(props.start);
  const [scope, setScope] = useState(props.scope);
  const [error, setError] = useState("");
  const [documentFilter, setDocumentFilter] = useState<Item | null>(null);
  const [filter, setFilter] = useState("");
  const [choice, setChoice] = useState<ChapterChoice | null>(null);
  const [paragraphs, setParagraphs] = useState<Paragraph[] | null>(null);
  const [regeneration, setRegeneration] = useState(0);
  const { blocked, blockedNow, guard, onBlocked } = useLeaveGuard(props.setLeaveGuard);
  const { entries, loading } = useBookOutline(props, scope, regeneration, setError);

  const label = scope_label(scope, workspace, en);
  const book = useMemo(() => book_tree(entries, label, scope), [entries, label, scope]);
  const rows = useMemo(() => outline_rows(book), [book]);
  const shown = useMemo(() => visible_rows(rows, documentFilter, filter), [rows, documentFilter, filter]);
  const pick = useMemo(() => chapter_pick(entries, choice, doc, caret), [entries, choice, doc, caret]);

  const chapterKey = tab === "chapter" && pick ? JSON.stringify([pick.entry.at, pick.entry.revision, pick.chapter.node.id, pick.chapter.from, pick.chapter.to]) : "";
  useEffect(() => {
    setParagraphs(null);
    if (!pick || chapterKey === "") return;
    let current = true;
    setError("");
    const { entry, chapter } = pick;
    call("chapter_outline", { at: entry.at, revision: entry.revision, from: chapter.from, to: chapter.to }).then(
      (answer) => current && setParagraphs(answer),
      (failure) => current && setError(failure_text(failure)),
    );
    return () => {
      current = false;
    };
  }, [chapterKey]);
  const chapterMapTree = useMemo(() => (pick && paragraphs ? chapter_tree(pick.chapter, paragraphs, en) : null), [pick, paragraphs, en]);

  const go = async (node: OutlineNode) => {
    if (blockedNow.current || !node.source) return;
    try {
      await props.jump(node);
      props.close();
    } catch (failure) {
      setError(failure_text(failure));
    }
  };

  const openChapterMap = (node: OutlineNode) => {
    if (!node.source) return;
    setChoice({ at: node.source.at, id: node.id });
    setTab("chapter");
  };

  const contextEntries = entries.length === 0 ? [] : [
    {
      id: "all",
      name: en ? "All chapters" : "全部卷章",
      detail: label,
      icon: "outline" as const,
      active: documentFilter === null,
      select: () => {
        setDocumentFilter(null);
        setFilter("");
        setTab("outline");
      },
    },
    ...entries.map((entry) => ({
      id: item_key(entry.at),
      name: entry.title || base_name(entry.at.rel),
      detail: entry.at.rel,
      icon: "doc" as const,
      active: same_item(documentFilter, entry.at),
      select: () => {
        setChoice({ at: entry.at });
        setDocumentFilter(entry.at);
        setFilter("");
        if (tab !== "chapter") setTab("outline");
      },
    })),
  ];

  const map = (source: OutlineNode, at: Item, storageKey: string) => (
    <MindMap
      key={`${at.root}\n${storageKey}\n${regeneration}`}
      source={source}
      scope={at}
      storageKey={storageKey}
      en={en}
      blocked={onBlocked}
      jump={(node) => void go(node)}
      call={call}
      exports={props.exports}
    />
  );

  const tabs: [AtlasTab, string][] = [
    ["outline", en ? "Outline" : "全书大纲"],
    ["book", en ? "Book map" : "全书导图"],
    ["chapter", en ? "Chapter map" : "章节导图"],
  ];
  const empty = en ? "There are no manuscripts in this scope." : "这个范围还没有文稿。";
  const choices = scope_choices(workspace, doc, en);

  let body = null;
  if (loading) body = <p className="atlas-loading">{en ? "Reading chapters…" : "正在读取卷章…"}</p>;
  else if (entries.length === 0) body = <p className="atlas-empty">{empty}</p>;
  else if (tab === "outline") {
    body = (
      <OutlineList
        en={en}
        entries={entries}
        rows={shown}
        rootHasSource={book.source !== null}
        filter={filter}
        setFilter={setFilter}
        listKey={documentFilter ? item_key(documentFilter) : ""}
        go={(node) => void go(node)}
        chapterMap={openChapterMap}
      />
    );
  } else if (tab === "book") body = map(book, scope, book_map_key(scope));
  else if (pick) {
    body = (
      <>
        <ChapterControls en={en} entries={entries} pick={pick} disabled={blocked} choose={setChoice} />
        {chapterMapTree
          ? map(chapterMapTree, pick.entry.at, chapter_map_key(pick.entry, pick.chapter.node))
          : error === "" && <p className="atlas-loading">{en ? "Building chapter map…" : "正在生成章节导图…"}</p>}
      </>
    );
  }

  return (
    <WorkspacePage title={en ? "Book outline" : "全书大纲"} en={en} close={() => guard(props.close)} wide>
      <ContextList
        host={props.contextHost}
        label={en ? "Outline scope" : "大纲范围"}
        entries={contextEntries}
        busy={loading}
        disabled={blocked}
        empty={empty}
        en={en}
      />
      <div className="atlas-tabs" role="tablist">
        {tabs.map(([value, text]) => (
          <button key={value} type="button" role="tab" aria-selected={tab === value} disabled={blocked} onClick={() => setTab(value)}>
            {text}
          </button>
        ))}
      </div>
      <div className="atlas-scope">
        <Icon name="folder" size={15} />
        <select
          aria-label={en ? "Book scope" : "全书范围"}
          disabled={blocked}
          value={item_key(scope)}
          onChange={(event) => {
            const chosen = choices.find((option) => option.key === event.target.value);
            if (!chosen) return;
            setChoice(null);
            setDocumentFilter(null);
            setScope(chosen.item);
          }}
        >
          {choices.map((option) => (
            <option key={option.key} value={option.key}>
              {option.label}
            </option>
          ))}
        </select>
        <button type="button" title={en ? "Regenerate from manuscripts" : "重新从书稿生成"} disabled={loading || blocked} onClick={() => setRegeneration((count) => count + 1)}>
          <Icon name="restore" size={15} />
          {en ? "Regenerate" : "重新生成"}
        </button>
      </div>
      {error !== "" && (
        <p className="atlas-error" role="alert">
          {error}
        </p>
      )}
      <div className="atlas-body">{body}</div>
    </WorkspacePage>
  );
}
