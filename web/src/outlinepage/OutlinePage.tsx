// The outline page: a scope's book outline as a filterable list, the book
// as a mind map and one chapter as a mind map. While a map holds unsaved
// work, every way out of the page waits for it.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { type CallCommand, call_command, failure_text } from "../client/commands";
import { base_name, item_key, same_item } from "../client/items";
import type { Item, OutlineEntry, Paragraph, Tree } from "../client/records";
import { text } from "../client/language";
import { WorkspacePage } from "../ui/WorkspacePage";
import type { ExportDeps } from "../mindmap/export/export_map";
import { MindMap } from "../mindmap/MindMap";
import { book_tree } from "../outline/book_tree";
import { chapter_tree } from "../outline/chapter_tree";
import type { OutlineNode } from "../outline/outline_node";
import { AtlasBody } from "./AtlasBody";
import { AtlasTabs, ScopeBar } from "./AtlasControls";
import { type ContextEntry, ContextList } from "../materials/ContextList";
import {
  type AtlasTab,
  type ChapterChoice,
  type ChapterPick,
  chapter_pick,
  outline_rows,
  scope_choices,
  scope_label,
  visible_rows,
} from "./outline_page_model";
import { OUTLINEPAGE_TEXTS } from "./outlinepage_texts";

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

/** The chosen chapter's paragraphs as a tree, asked for while the chapter tab shows; a stale answer is dropped. */
function useChapterMap(pick: ChapterPick | null, shown: boolean, en: boolean, call: CallCommand, setError: (text: string) => void) {
  const [paragraphs, setParagraphs] = useState<Paragraph[] | null>(null);
  const chapterKey = shown && pick ? JSON.stringify([pick.entry.at, pick.entry.revision, pick.chapter.node.id, pick.chapter.from, pick.chapter.to]) : "";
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
  return useMemo(() => (pick && paragraphs ? chapter_tree(pick.chapter, paragraphs, en) : null), [pick, paragraphs, en]);
}

interface ContextChoices {
  en: boolean;
  label: string;
  entries: OutlineEntry[];
  documentFilter: Item | null;
  tab: AtlasTab;
  setTab: (tab: AtlasTab) => void;
  setDocumentFilter: (at: Item | null) => void;
  setFilter: (text: string) => void;
  setChoice: (choice: ChapterChoice) => void;
}

/** The side list: the whole scope first, then each manuscript, which narrows the outline to it. */
function context_entries({ en, label, entries, documentFilter, tab, setTab, setDocumentFilter, setFilter, setChoice }: ContextChoices): ContextEntry[] {
  if (entries.length === 0) return [];
  return [
    {
      id: "all",
      name: text(OUTLINEPAGE_TEXTS.allChapters, en),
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
}

/** The page's state: tab, scope, filters, the chosen chapter, and the ways to the text. */
function useAtlas(props: OutlinePageProps) {
  const { en, doc, caret, workspace, call = call_command } = props;
  const [tab, setTab] = useState<AtlasTab>(props.start);
  const [scope, setScope] = useState(props.scope);
  const [error, setError] = useState("");
  const [documentFilter, setDocumentFilter] = useState<Item | null>(null);
  const [filter, setFilter] = useState("");
  const [choice, setChoice] = useState<ChapterChoice | null>(null);
  const [regeneration, setRegeneration] = useState(0);
  const { blocked, blockedNow, guard, onBlocked } = useLeaveGuard(props.setLeaveGuard);
  const { entries, loading } = useBookOutline(props, scope, regeneration, setError);

  const label = scope_label(scope, workspace, en);
  const book = useMemo(() => book_tree(entries, label, scope), [entries, label, scope]);
  const rows = useMemo(() => outline_rows(book), [book]);
  const shown = useMemo(() => visible_rows(rows, documentFilter, filter), [rows, documentFilter, filter]);
  const pick = useMemo(() => chapter_pick(entries, choice, doc, caret), [entries, choice, doc, caret]);
  const chapterMapTree = useChapterMap(pick, tab === "chapter", en, call, setError);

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

  const choose_scope = (chosen: Item) => {
    setChoice(null);
    setDocumentFilter(null);
    setScope(chosen);
  };

  return {
    tab,
    setTab,
    scope,
    choose_scope,
    error,
    documentFilter,
    filter,
    setFilter,
    setChoice,
    entries,
    loading,
    book,
    shown,
    pick,
    chapterMapTree,
    go,
    openChapterMap,
    blocked,
    guard,
    onBlocked,
    regeneration,
    contextEntries: context_entries({ en, label, entries, documentFilter, tab, setTab, setDocumentFilter, setFilter, setChoice }),
    regenerate: () => setRegeneration((count) => count + 1),
  };
}

export type Atlas = ReturnType<typeof useAtlas>;

export function OutlinePage(props: OutlinePageProps) {
  const { en, workspace, doc, call = call_command } = props;
  const atlas = useAtlas(props);

  const map = (source: OutlineNode, at: Item, storageKey: string) => (
    <MindMap
      key={`${at.root}\n${storageKey}\n${atlas.regeneration}`}
      source={source}
      scope={at}
      storageKey={storageKey}
      en={en}
      blocked={atlas.onBlocked}
      jump={(node) => void atlas.go(node)}
      call={call}
      exports={props.exports}
    />
  );

  const empty = text(OUTLINEPAGE_TEXTS.empty, en);
  return (
    <WorkspacePage title={text(OUTLINEPAGE_TEXTS.title, en)} en={en} close={() => atlas.guard(props.close)} wide>
      <ContextList
        host={props.contextHost}
        label={text(OUTLINEPAGE_TEXTS.contextLabel, en)}
        entries={atlas.contextEntries}
        busy={atlas.loading}
        disabled={atlas.blocked}
        empty={empty}
        en={en}
      />
      <AtlasTabs en={en} tab={atlas.tab} disabled={atlas.blocked} choose={atlas.setTab} />
      <ScopeBar
        en={en}
        scope={atlas.scope}
        choices={scope_choices(workspace, doc, en)}
        blocked={atlas.blocked}
        loading={atlas.loading}
        choose={atlas.choose_scope}
        regenerate={atlas.regenerate}
      />
      {atlas.error !== "" && (
        <p className="atlas-error" role="alert">
          {atlas.error}
        </p>
      )}
      <div className="atlas-body">
        <AtlasBody atlas={atlas} en={en} empty={empty} map={map} />
      </div>
    </WorkspacePage>
  );
}
