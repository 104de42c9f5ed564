// The search pane's state and runs. A run starts 180 ms after the last
// change of the query, the scope or the refresh counter, saves the open
// document first (the command searches the stored files), and fetches one
// page of hits. Every run, teardown and close raises the run token; an
// answer is used only while the token it started with is current.
import { failure_text } from "../client/commands";
import type { Hit, Item, SearchResult } from "../client/records";
import { Notifier } from "../ui/notifier";

export type SearchScope = "root" | "folder" | "doc";
export type SearchKind = "find" | "search";

export interface SearchDeps {
  find: (args: { at: Item; query: string; offset: number }) => Promise<SearchResult>;
  flush: () => Promise<void>;
  mark: (query: string) => void;
  /** Opens the hit; whether the query still stands at its position. */
  jump: (hit: Hit, query: string) => Promise<boolean>;
  set_timer: (step: () => void, ms: number) => unknown;
  clear_timer: (timer: unknown) => void;
}

export interface SearchState {
  typed: string;
  query: string;
  scope: SearchScope;
  result: SearchResult | null;
  searching: boolean;
  error: string;
  selected: number;
  loadingMore: boolean;
  /** Raised with every fresh first page, so the list can go back to its top. */
  fresh: number;
}

export const QUIET_MS = 180;
export const QUERY_LIMIT = 512;

export class SearchModel extends Notifier {
  state: SearchState;
  private token = 0;
  private timer: unknown = null;
  private composing = false;
  private doc: Item | null;

  constructor(
    kind: SearchKind,
    doc: Item | null,
    private readonly folder: Item,
    private readonly deps: SearchDeps,
  ) {
    super();
    this.doc = doc;
    const scope = kind === "find" && doc ? "doc" : "root";
    this.state = { typed: "", query: "", scope, result: null, searching: false, error: "", selected: -1, loadingMore: false, fresh: 0 };
  }

  private set(fields: Partial<SearchState>): void {
    this.state = { ...this.state, ...fields };
    this.notify();
  }

  /** The item the command searches: the document, the search folder, or that folder's root. */
  scope_item(): Item {
    const { scope } = this.state;
    if (scope === "doc" && this.doc) return this.doc;
    if (scope === "folder") return this.folder;
    return { root: this.folder.root, rel: "" };
  }

  type = (text: string): void => {
    const typed = text.slice(0, QUERY_LIMIT);
    this.set({ typed });
    if (!this.composing) this.set_query(typed);
  };

  compose = (on: boolean): void => {
    this.composing = on;
    if (!on) this.set_query(this.state.typed);
  };

  get isComposing(): boolean {
    return this.composing;
  }

  set_scope = (scope: SearchScope): void => {
    if (scope === this.state.scope) return;
    this.set({ scope });
    this.run();
  };

  /** The open document changed; a scope of "doc" follows it, or falls back to the whole root when it is gone. */
  set_doc(doc: Item | null): void {
    const before = this.scope_item();
    this.doc = doc;
    if (this.state.scope === "doc" && !doc) return this.set_scope("root");
    const after = this.scope_item();
    if (after.root !== before.root || after.rel !== before.rel) this.run();
  }

  refresh = (): void => this.run();

  private set_query(query: string): void {
    if (query === this.state.query) return;
    this.set({ query });
    this.run();
  }

  /** Abandons the run in progress and starts a new one after the quiet time. */
  private run(): void {
    const token = ++this.token;
    this.deps.clear_timer(this.timer);
    this.deps.mark("");
    const { query } = this.state;
    this.set({ result: null, error: "", selected: -1, loadingMore: false, searching: query !== "" });
    if (query === "") return;
    const at = this.scope_item();
    this.timer = this.deps.set_timer(() => void this.first_page(token, at, query), QUIET_MS);
  }

  private async first_page(token: number, at: Item, query: string): Promise<void> {
    try {
      await this.deps.flush();
      if (token !== this.token) return;
      const result = await this.deps.find({ at, query, offset: 0 });
      if (token !== this.token) return;
      this.deps.mark(query);
      this.set({ result, fresh: this.state.fresh + 1 });
    } catch (failure) {
      if (token === this.token) this.set({ error: failure_text(failure) });
    } finally {
      if (token === this.token) this.set({ searching: false });
    }
  }

  /** The next page; a changed total means the library changed, and the search starts over. */
  more = async (): Promise<void> => {
    const { result, loadingMore, query } = this.state;
    if (!result || loadingMore || result.hits.length >= result.total) return;
    const token = this.token;
    this.set({ loadingMore: true });
    try {
      await this.deps.flush();
      const page = await this.deps.find({ at: this.scope_item(), query, offset: result.hits.length });
      if (token !== this.token) return;
      if (page.total !== result.total) return this.run();
      this.set({ result: { total: result.total, hits: [...result.hits, ...page.hits] } });
    } catch (failure) {
      if (token === this.token) this.set({ error: failure_text(failure) });
    } finally {
      if (token === this.token) this.set({ loadingMore: false });
    }
  };

  open_hit = async (index: number): Promise<void> => {
    const hit = this.state.result?.hits[index];
    if (!hit) return;
    this.set({ selected: index });
    const token = this.token;
    try {
      const landed = await this.deps.jump(hit, this.state.query);
      if (!landed && token === this.token) this.run();
    } catch (failure) {
      if (token === this.token) this.set({ error: failure_text(failure) });
    }
  };

  /** Arrow keys and Enter in the query field; whether the key was taken. */
  key = (key: string): boolean => {
    const count = this.state.result?.hits.length ?? 0;
    if (count === 0 || this.composing) return false;
    const { selected } = this.state;
    if (key === "ArrowDown") this.set({ selected: selected < 0 || selected >= count - 1 ? 0 : selected + 1 });
    else if (key === "ArrowUp") this.set({ selected: selected <= 0 ? count - 1 : selected - 1 });
    else if (key === "Enter") void this.open_hit(selected < 0 ? 0 : selected);
    else return false;
    return true;
  };

  /** The pane goes away: late answers are dropped and the highlight cleared. */
  close(): void {
    this.token++;
    this.deps.clear_timer(this.timer);
    this.deps.mark("");
  }
}

/** The scroll offset that shows a row whole with the least movement. */
export function scroll_to_show(top: number, viewport: number, index: number, pitch: number): number {
  const row_top = index * pitch;
  if (row_top < top) return row_top;
  if (row_top + pitch > top + viewport) return row_top + pitch - viewport;
  return top;
}

/** The excerpt cut around the first exact occurrence of the query, or whole when it holds none. */
export function excerpt_parts(excerpt: string, query: string): [string, string, string] | null {
  const at = query === "" ? -1 : excerpt.indexOf(query);
  if (at < 0) return null;
  return [excerpt.slice(0, at), query, excerpt.slice(at + query.length)];
}
