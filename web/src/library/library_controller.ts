// The page's controller of the library: the tree, the current folder, the
// open document and its editor object. Every library step runs in one queue,
// one after another, each seeing the state the previous one left.
import { type CallCommand, failure_text, read_document_bytes } from "../client/commands";
import { base_name, carried, item_key, lies_in, parent_item, same_item } from "../client/items";
import type { Change, Heading, Item, Metrics, Outcome, Tree, Typesetting } from "../client/records";
import { type KeyStore, read_key, read_pref, remove_key, write_key, write_pref } from "../client/storage";
import { text } from "../client/language";
import type { EditorHooks, EditorOptions, SaveStatus } from "../editor/manuscript_editor";
import { COMPOSITION_PATIENCE_MS, type HeldInput, type HoldKind, type InputHold, type InputHolding, typed_text } from "../shell/input_hold";
import type { EditorSession } from "./editor_session";
import { TypingRoute } from "./typing_route";
import { caret_key, carry_carets } from "./stored_carets";
import { LIBRARY_ROOT, find_node, has_root } from "./tree_lookup";
import type { TreeHit } from "./tree_hit_test";
import { Notifier } from "../ui/notifier";
import { LIBRARY_TEXTS } from "./library_texts";

export const EMPTY_ANALYSIS: Metrics = { words: 0, characters: 0, lines: 1, headings: [] };
/** Changes that freeze the open editor: what is typed meanwhile is held for it. */
const FREEZING_KINDS = new Set(["move", "rename", "trash", "unmount"]);
const QUIET_KINDS = new Set(["note", "tag", "restore", "purgeTrash"]);
/** The open document in the session's store, for a page loaded anew after its process died. */
const OPEN_DOCUMENT_KEY = "penwick.open-document";
/** The least time between two refreshes that follow a changed title. */
const TITLE_REFRESH_MS = 1000;

export interface ControllerDeps {
  call: CallCommand;
  store: KeyStore | null;
  listen: (name: string, handler: (payload: unknown) => void) => () => void;
  /** Calls back whenever the window gains the focus while the page is visible. */
  on_window_focus: (handler: () => void) => () => void;
  create_editor: (options: EditorOptions) => EditorSession;
  hit_test: (x: number, y: number) => TreeHit | null;
  pixel_ratio: () => number;
  /** Holds what the writer types while a switch is under way. */
  input: InputHolding;
  /** Settles once the page has drawn what changed. */
  drawn: () => Promise<void>;
  /**
   * Settles once every key and press the window took before the call has
   * reached the page, an input method's composition open among them ended
   * in its place, as for an exit request.
   */
  settle_to_quit: () => Promise<void>;
  /** The window loaded this page anew because the previous page's process died. */
  restarted: boolean;
  /** The page died again right after it reopened its manuscript: this one names it instead of reopening it. */
  held: boolean;
  /** Tells the window the page is back, and whether with the manuscript it had open: the window takes keys again. */
  page_ready: (reopened: boolean) => void;
  /** Kept while the window's pages load anew (the session's store). */
  session: KeyStore | null;
}

export interface OpenOptions {
  reuse?: boolean;
  focus?: boolean;
  flush?: boolean;
  discard?: boolean;
  /**
   * The document is the open one at a new place: it starts at the caret the
   * open editor has when it is replaced, so that a click made while the
   * step ran goes where it was made.
   */
  carryCaret?: boolean;
  /**
   * A step of the open manuscript's own (carrying it to a new place, a copy
   * of it, reading it again): it opens also when the writer has pressed
   * into its text since it was asked for.
   */
  own?: boolean;
}

/** The name of a copy of a document: its base name without the last extension, and the suffix. */
export function copy_name(rel: string, en: boolean): string {
  return base_name(rel).replace(/\.[^.]+$/, "") + text(LIBRARY_TEXTS.copySuffix, en);
}

/** The item and all its ancestors in the same root, the root last. */
function with_ancestors(item: Item): Item[] {
  const chain = [item];
  for (let current = item; current.rel !== ""; ) {
    current = parent_item(current);
    chain.push(current);
  }
  return chain;
}

/** Whether a step takes the open manuscript away or moves it: it, or a folder or root it lies in. */
function reaches(change: Change, open: Item): boolean {
  if (change.kind === "unmount") return change.root === open.root;
  return "at" in change && lies_in(open, change.at);
}

/** The save status an editor's state stands for. */
const status_of = (editor: EditorSession): SaveStatus => (editor.saveFailed ? "failed" : editor.isDirty ? "unsaved" : "saved");

const same_heading = (a: Heading, b: Heading) => a.from === b.from && a.line === b.line && a.level === b.level && a.title === b.title;

/**
 * `next`, holding the headings of `previous` when they are the same: most
 * keys change the counts alone, and the outline then keeps its rows as drawn.
 */
function keeping_headings(previous: Metrics, next: Metrics): Metrics {
  const same = previous.headings.length === next.headings.length && previous.headings.every((heading, i) => same_heading(heading, next.headings[i]));
  return same ? { ...next, headings: previous.headings } : next;
}

export class LibraryController {
  tree: Tree = { roots: [] };
  dir: Item = LIBRARY_ROOT;
  doc: Item | null = null;
  session: EditorSession | null = null;
  host: HTMLElement | null = null;
  opened: Set<string>;
  status: SaveStatus = "saved";
  analysis: Metrics = EMPTY_ANALYSIS;
  error = "";
  /** The page was loaded anew after its process died; the writer has not dismissed the notice yet. */
  restartNotice = false;
  /** The manuscript a restarted page did not reopen, because the page died while it did; offered to open again. */
  heldDocument: Item | null = null;
  /** The manuscript a restarted page read again from the disk, as it was open when the page died. */
  reopenedDocument: Item | null = null;
  ready = false;
  /** The interface language, updated on every render and read when used. */
  en = false;
  /**
   * The save status and the statistics change with every key: each has its
   * own listeners, so that a key renders only the views that show them and
   * not the tree, the list and the rest of the page, which follow `subscribe`.
   */
  readonly statusChanges = new Notifier();
  readonly analysisChanges = new Notifier();
  private readonly changes = new Notifier();

  private tail: Promise<void> = Promise.resolve();
  /** Who gets what is typed while the steps run. */
  private readonly route: TypingRoute;
  /** The writer's word the running step was asked by: focusing on its behalf yields to a later press. */
  private word: number | undefined;
  private mounted = true;
  /** A step took the open document away, and none has been opened since. */
  private takenAway = false;
  /** The open document's title line when it was opened or its last change was followed. */
  private savedTitle = "";
  private titleRefresh: ReturnType<typeof setTimeout> | undefined;
  private lastTitleRefresh = Number.NEGATIVE_INFINITY;
  private readonly unlisteners: (() => void)[] = [];

  constructor(private readonly deps: ControllerDeps) {
    this.opened = new Set(this.stored_expanded());
    this.route = new TypingRoute(deps.input, deps.drawn, {
      bring_back: (leaving, shown, view) => {
        if (this.mounted && this.session === shown) this.bring_back(leaving, view);
        else leaving.destroy();
      },
      left: (retitled) => {
        if (retitled) void this.refresh();
      },
    });
  }

  private stored_expanded(): string[] {
    const stored = read_pref("expanded", null, this.deps.store);
    if (!Array.isArray(stored)) return [item_key(LIBRARY_ROOT)];
    return stored.filter((key): key is string => typeof key === "string");
  }

  /** Every change but those of the save status and the statistics. */
  subscribe = (listener: () => void): (() => void) => this.changes.subscribe(listener);

  get version(): number {
    return this.changes.version;
  }

  private changed(): void {
    this.changes.notify();
  }

  setError = (text: string): void => {
    if (!this.mounted) return;
    this.error = text;
    this.changed();
  };

  dismissRestartNotice = (): void => {
    this.restartNotice = false;
    this.heldDocument = null;
    this.reopenedDocument = null;
    this.changed();
  };

  /** Opens the manuscript a restarted page held back, at the writer's word. */
  reopenHeld = (): void => {
    const held = this.heldDocument;
    this.dismissRestartNotice();
    if (held) this.select(held, false);
  };

  setLanguage(en: boolean): void {
    if (this.en === en) return;
    this.en = en;
    this.session?.label(this.label());
  }

  private label(): string {
    return text(LIBRARY_TEXTS.editorLabel, this.en);
  }

  /**
   * Runs `op` after every operation queued before it; a failure becomes the
   * error text. With `rethrow` the answer is `op`'s, failure included;
   * without it the answer settles once `op` is done, either way. It runs on
   * behalf of the writer's words up to now: a press made after this call
   * comes after it.
   */
  queue<T>(op: () => Promise<T>, rethrow: true): Promise<T>;
  queue(op: () => Promise<unknown>, rethrow?: boolean): Promise<void>;
  queue(op: () => Promise<unknown>, rethrow = false): Promise<unknown> {
    return this.queue_asked(this.deps.input.word_now, op, rethrow);
  }

  private queue_asked(word: number, op: () => Promise<unknown>, rethrow: boolean): Promise<unknown> {
    const run = this.tail.then(() => this.asked_by(word, op));
    this.tail = run.then(
      () => undefined,
      (failure) => this.setError(failure_text(failure)),
    );
    return rethrow ? run : this.tail;
  }

  /**
   * Queues a step that freezes the open editor or takes the writer to
   * another manuscript or page: what is typed from the request until the
   * step has ended is held. For a switch it goes in where the step leaves
   * the focus and the caret; a library step (`kind` "step") lands it in the
   * manuscript it was typed in before it leaves or closes that one, and in
   * that one, with the focus, when the step cannot go on. Steps that leave
   * the editor editable hold nothing: what is typed meanwhile goes into the
   * manuscript it was typed in.
   */
  queue_switch<T>(op: () => Promise<T>, rethrow: true, kind?: HoldKind): Promise<T>;
  queue_switch(op: () => Promise<unknown>, rethrow?: boolean, kind?: HoldKind): Promise<void>;
  queue_switch(op: () => Promise<unknown>, rethrow = false, kind: HoldKind = "switch"): Promise<unknown> {
    const editor = this.session;
    const held = this.deps.input.hold(kind, kind === "step" && editor ? (element) => editor.owns(element) : undefined);
    const done = this.queue_asked(held.word, kind === "step" ? () => this.typed_in_kept(op) : op, rethrow);
    done.then(held.end, held.end);
    return done;
  }

  /** Runs `op` on behalf of the writer's word `word`. */
  private async asked_by<T>(word: number, op: () => Promise<T>): Promise<T> {
    this.word = word;
    try {
      return await op();
    } finally {
      this.word = undefined;
    }
  }

  /**
   * Runs a library step; should it fail while the manuscript typed in is
   * still open, what the step took of the typing goes in there at its
   * caret, and so does what is typed until the hold ends, with the focus:
   * the writer goes on where they were, and the banner's word that the
   * edits are in the editor holds.
   */
  private async typed_in_kept<T>(op: () => Promise<T>): Promise<T> {
    const editor = this.session;
    try {
      return await op();
    } catch (failure) {
      if (editor && this.session === editor) {
        await this.route.land_in(editor);
        this.focus_editor(editor);
      }
      throw failure;
    }
  }

  /** Holds what the writer types until the hold has ended. */
  hold_input = (kind?: HoldKind): InputHold => this.deps.input.hold(kind);

  /** What is typed is being held for a switch under way. */
  get input_held(): boolean {
    return this.deps.input.holding;
  }

  setDirectory = (item: Item, expand = true): void => {
    this.dir = item;
    if (expand) {
      for (const ancestor of with_ancestors(item).reverse()) this.opened.add(item_key(ancestor));
      this.store_expanded();
    }
    this.changed();
  };

  toggle = (item: Item): void => {
    const key = item_key(item);
    if (!this.opened.delete(key)) this.opened.add(key);
    this.store_expanded();
    this.changed();
  };

  private store_expanded(): void {
    write_pref("expanded", [...this.opened], this.deps.store);
  }

  /**
   * Opens a document; runs inside a queued operation. Whether it opened:
   * not when the writer has pressed into the open manuscript's text since
   * the step was asked for, unless it is that manuscript's own.
   */
  open = async (item: Item, options: OpenOptions = {}): Promise<boolean> => {
    const { reuse = true, focus = true, flush = true, discard = false, carryCaret = false, own = false } = options;
    const current = this.session;
    if (current && reuse && same_item(current.at, item)) {
      if (focus) this.focus_editor(current, this.word);
      return true;
    }
    if (!own && this.writer_stays()) return false;
    if (flush) await current?.flush();
    const read = await read_document_bytes(item, "read_document", this.deps.call);
    const typesetting = await this.deps.call("read_typesetting", { at: item, revision: read.revision });
    const host = this.host;
    if (!this.mounted || !host) return false;
    const old = this.session;
    if (old && !old.frozen) await this.land_typing(this.tree, old);
    if (!this.mounted || this.session !== old) return false;
    if (old && !discard && old.isDirty) await old.flush();
    const leaving = old && !discard && !old.frozen && !same_item(old.at, item) ? old : null;
    // A word being composed in the manuscript left is finished there, as the input method commits it.
    await leaving?.composition_over(COMPOSITION_PATIENCE_MS);
    if (!this.mounted || this.session !== old || (!own && this.writer_stays())) return false;
    const held = leaving ? this.route.hold_while_leaving(leaving) : null;
    try {
      const left_on_screen = [...host.childNodes];
      if (old && carryCaret) write_key(caret_key(item), String(old.caret()), this.deps.store);
      if (!leaving) old?.destroy();
      host.replaceChildren();
      const session = this.create_editor(host, item, read.revision, read.text, typesetting);
      this.show(session);
      if (focus) this.focus_editor(session, this.word);
      if (leaving) await this.route.hand_over(leaving, session, left_on_screen);
    } finally {
      held?.end();
    }
    return true;
  };

  /** The writer pressed into the open manuscript's text since the running step was asked for: they stay there. */
  private writer_stays(): boolean {
    const editor = this.session;
    return editor !== null && this.word !== undefined && this.deps.input.stays(this.word, (element) => editor.owns(element));
  }

  private create_editor(host: HTMLElement, at: Item, revision: string, text: string, typesetting: Typesetting): EditorSession {
    const reporter: { session: EditorSession | null } = { session: null };
    reporter.session = this.deps.create_editor({ host, at, revision, text, hooks: this.editor_hooks(reporter), positionKey: caret_key(at), typesetting });
    return reporter.session;
  }

  /** Makes `session` the open document's editor, its reports those the views show. */
  private show(session: EditorSession): void {
    this.session = session;
    this.savedTitle = session.titleSource();
    this.takenAway = false;
    // A newly opened editor holds what is on disk, whatever the last one reported.
    this.set_status(status_of(session));
    this.doc = session.at;
    write_key(OPEN_DOCUMENT_KEY, item_key(session.at), this.deps.session);
    this.analysis = EMPTY_ANALYSIS;
    this.setDirectory(parent_item(session.at), false);
    session.label(this.label());
  }

  private bring_back(leaving: EditorSession, view: Node[]): void {
    this.session?.destroy();
    this.host?.replaceChildren(...view);
    this.show(leaving);
    leaving.measure();
    leaving.analysis().then((value) => this.show_analysis(leaving, value), () => undefined);
    this.focus_editor(leaving);
  }

  /**
   * Focuses the editor; while typing is held for a switch, when the hold
   * ends, if it is still the open one, and the held text goes in with it.
   * Asked for on behalf of the writer's word `word`, it yields to the focus
   * a later press gave.
   */
  focus_editor(session: EditorSession | null = this.session, word?: number): void {
    if (!session) return;
    this.deps.input.focus(
      () => {
        if (this.session === session) session.focus();
      },
      session.text_area,
      word,
    );
  }

  /** What an editor reports reaches the views while it is the one on screen (or being made). */
  private editor_hooks(reporter: { session: EditorSession | null }): EditorHooks {
    return {
      analysis: (value) => this.show_analysis(reporter.session, value),
      status: (status) => {
        if (!this.on_screen(reporter.session)) return;
        if (status === "saved") this.follow_title();
        this.set_status(status);
      },
      error: this.setError,
      // The banner of a failed save goes once a save succeeds, unless a later failure replaced it.
      recovered: (text) => {
        if (this.error === text) this.setError("");
      },
    };
  }

  private on_screen(session: EditorSession | null): boolean {
    return session === null || session === this.session;
  }

  private show_analysis(session: EditorSession | null, value: Metrics): void {
    if (!this.on_screen(session)) return;
    this.analysis = keeping_headings(this.analysis, value);
    this.analysisChanges.notify();
  }

  /**
   * Once everything is saved, a changed title line means the tree, the list
   * and the details show an old title: read the tree again, at most once a
   * second however fast the writer retitles.
   */
  private follow_title(): void {
    const title = this.session?.titleSource();
    if (title === undefined || title === this.savedTitle) return;
    this.savedTitle = title;
    if (this.titleRefresh !== undefined) return;
    const wait = Math.max(0, this.lastTitleRefresh + TITLE_REFRESH_MS - Date.now());
    this.titleRefresh = setTimeout(() => {
      this.titleRefresh = undefined;
      this.lastTitleRefresh = Date.now();
      void this.refresh();
    }, wait);
  }

  private close_document(): void {
    this.takenAway = true;
    this.session?.destroy();
    this.session = null;
    this.doc = null;
    remove_key(OPEN_DOCUMENT_KEY, this.deps.session);
    this.analysis = EMPTY_ANALYSIS;
    this.set_status("saved");
  }

  /** The views that show the status follow it alone; the editor reports "unsaved" on every change, so only a new status is news. */
  private set_status(status: SaveStatus): void {
    if (status === this.status) return;
    this.status = status;
    this.statusChanges.notify();
  }

  /** After a restart, the document that was open, when it is still in the tree. */
  private document_before_restart(): Item | null {
    if (!this.deps.restarted) return null;
    try {
      const [root, rel] = JSON.parse(read_key(OPEN_DOCUMENT_KEY, this.deps.session) ?? "null") ?? [];
      if (typeof root !== "string" || typeof rel !== "string") return null;
      const node = find_node(this.tree, { root, rel });
      return node && !node.folder ? { root, rel } : null;
    } catch {
      return null;
    }
  }

  /**
   * The writer was at work in the document open before a restart: typing goes on there, read from the
   * disk, unless reopening it is what the page died of. Nothing else opens in its place.
   */
  private async reopen_after_restart(): Promise<void> {
    const before = this.document_before_restart();
    if (!before) return;
    if (this.deps.held) {
      this.heldDocument = before;
      remove_key(OPEN_DOCUMENT_KEY, this.deps.session);
      return;
    }
    await this.open(before, { flush: false });
    this.reopenedDocument = before;
  }

  /**
   * Takes in an answer of the native side; an absent one (a cancelled
   * dialog) changes nothing. What was typed in the open manuscript while
   * the step ran goes into it, before the answer takes the writer elsewhere
   * (`open` sees to that) or closes it.
   */
  apply = async (outcome: Outcome | null, select = true): Promise<void> => {
    if (!outcome) return;
    this.tree = outcome.tree;
    const selection = outcome.selection;
    if (select && selection) {
      const node = find_node(this.tree, selection);
      if (node && !node.folder && (await this.open(selection, { flush: false }))) {
        this.changed();
        return;
      }
      if (!node || node.folder) this.setDirectory(selection);
    }
    if (this.session) await this.land_typing(this.tree, this.session);
    if (this.doc && !find_node(this.tree, this.doc)) this.close_document();
    const lost = !has_root(this.tree, this.dir.root) || (this.dir.rel !== "" && !find_node(this.tree, this.dir));
    if (lost) this.setDirectory(LIBRARY_ROOT);
    this.changed();
  };

  /**
   * Takes in the answer of a step that made the manuscripts it names (an
   * import, a drop, a new manuscript): the one it opens starts at its
   * beginning, whatever place an earlier manuscript of its name left.
   */
  apply_made = async (outcome: Outcome | null): Promise<void> => {
    if (outcome?.selection) remove_key(caret_key(outcome.selection), this.deps.store);
    await this.apply(outcome);
  };

  /**
   * Once the window says every key it took has reached the page, what was
   * typed in `editor`'s manuscript and held goes into it at its caret
   * before the writer is taken elsewhere; a frozen editor keeps it held for
   * the step's end. When `tree` no longer holds the manuscript (a step took
   * it away after the typing began), the text goes into no other and the
   * banner shows it.
   */
  private async land_typing(tree: Tree, editor: EditorSession): Promise<void> {
    if (!find_node(tree, editor.at)) return this.deps.input.land(this.show_unwritten);
    if (!editor.frozen) await this.route.land_in(editor);
  }

  /**
   * Text typed for a manuscript that a step took away, in the banner rather
   * than lost: what the step held, and what is typed where nothing takes
   * text until another document is open.
   */
  private readonly show_unwritten = (input: readonly HeldInput[]): void => {
    const typed = typed_text(input);
    if (typed === "") return;
    const lead = text(LIBRARY_TEXTS.unwritten, this.en);
    this.setError(this.error.startsWith(lead) ? this.error + typed : lead + typed);
  };

  /** Text that found no place on the page. */
  typedNowhere = (input: readonly HeldInput[]): void => {
    if (this.takenAway) this.show_unwritten(input);
  };

  mutate = (change: Change, rethrow = false): Promise<void> => {
    const step = async () => {
      const editor = this.session;
      await editor?.flush();
      const freezes = editor !== null && FREEZING_KINDS.has(change.kind);
      if (freezes) {
        // What was typed before the step takes effect is saved in the manuscript first: a trash or an unmount takes it away.
        // A step on another manuscript goes on when that save fails: the words stay in the open one, the failure in the banner.
        await this.land_typing(this.tree, editor);
        if (editor.isDirty) {
          await editor.flush().catch((failure: unknown) => {
            if (reaches(change, editor.at)) throw failure;
          });
        }
        editor.freeze(true);
      }
      try {
        const outcome = await this.deps.call("mutate", { op: change });
        this.carry_places(change, outcome);
        if (await this.carry_open_document(change, editor, outcome)) return;
        // Left where it was, the manuscript takes what was typed meanwhile before the answer moves on.
        if (freezes && find_node(outcome.tree, editor.at)) editor.freeze(false);
        if (change.kind === "newDocument") await this.apply_made(outcome);
        else await this.apply(outcome, !QUIET_KINDS.has(change.kind));
      } finally {
        if (freezes && this.session === editor) editor.freeze(false);
      }
    };
    if (FREEZING_KINDS.has(change.kind)) return this.queue_switch(step, rethrow, "step");
    return change.kind === "newDocument" ? this.queue_switch(step, rethrow) : this.queue(step, rethrow);
  };

  /** A moved or renamed manuscript, or those in a moved or renamed folder, open again where the writer left them. */
  private carry_places(change: Change, outcome: Outcome): void {
    if ((change.kind === "move" || change.kind === "rename") && outcome.selection) carry_carets(change.at, outcome.selection, this.deps.store);
  }

  /** After a move or rename of the open document or a folder above it, reopens it at its new place with its caret. */
  private async carry_open_document(change: Change, editor: EditorSession | null, outcome: Outcome): Promise<boolean> {
    if ((change.kind !== "move" && change.kind !== "rename") || !editor || !outcome.selection) return false;
    if (!lies_in(editor.at, change.at)) return false;
    const moved = carried(editor.at, change.at, outcome.selection);
    this.tree = outcome.tree;
    this.changed();
    await this.open(moved, { flush: false, carryCaret: true, own: true });
    return true;
  }

  select = (item: Item, isFolder: boolean): void => {
    if (isFolder) this.setDirectory(item);
    else void this.queue_switch(() => this.open(item));
  };

  /** Saves the open editor's text as a new document beside it, when saving the document itself failed. */
  dirtyCopy = (): Promise<void> =>
    this.queue_switch(async () => {
      const editor = this.session;
      if (!editor) return;
      const change: Change = { kind: "copyDraft", dir: parent_item(editor.at), name: copy_name(editor.at.rel, this.en), text: editor.text() };
      editor.freeze(true);
      try {
        const outcome = await this.deps.call("mutate", { op: change });
        if (!outcome.selection) return;
        this.tree = outcome.tree;
        if (editor.titleLine) await this.give_title_line(outcome.selection);
        // The copy holds the editor's text: it opens where the writer was, and what is typed meanwhile goes in there.
        await this.open(outcome.selection, { flush: false, discard: true, carryCaret: true, own: true });
        this.setError("");
      } finally {
        if (this.session === editor) editor.freeze(false);
      }
    });

  /** The copy of a manuscript whose first line is its title takes that setting too; the style bands stay with the original. */
  private async give_title_line(copy: Item): Promise<void> {
    const { revision } = await read_document_bytes(copy, "read_document", this.deps.call);
    await this.deps.call("save_typesetting", { at: copy, revision, token: null, styles: {}, titleLine: true });
  }

  refresh = (): Promise<void> =>
    this.queue(async () => {
      this.tree = await this.deps.call("workspace", {});
      this.changed();
    });

  /**
   * Start-up: the welcome letter through the queue, and the event handlers.
   * A page loaded anew after its process died opens, read from the disk,
   * the document that was open, or none when none was, and tells the writer
   * that the last moments' typing may be missing. Called once by the owner
   * right after creation, when the editor host is in place.
   */
  start(): void {
    this.restartNotice = this.deps.restarted;
    void this.queue(async () => {
      try {
        const outcome = await this.deps.call("mutate", { op: { kind: "welcome", en: this.en } });
        if (!this.mounted) return;
        this.tree = outcome.tree;
        this.setDirectory(LIBRARY_ROOT, false);
        if (this.deps.restarted) await this.reopen_after_restart();
        else if (outcome.selection) await this.open(outcome.selection, { flush: false, focus: false });
      } catch (failure) {
        if (!this.mounted) return;
        this.setError(failure_text(failure));
        this.tree = await this.deps.call("workspace", {});
      } finally {
        if (this.mounted) {
          this.ready = true;
          this.changed();
          this.deps.page_ready(this.reopenedDocument !== null);
        }
      }
    });
    const quit = () => void this.quit();
    this.unlisteners.push(
      this.deps.listen("window:close-requested", quit),
      this.deps.listen("writer-quit", quit),
      this.deps.listen("writer-files-dropped", (payload) => this.drop(payload)),
      this.deps.on_window_focus(() => {
        if (this.ready) void this.refresh();
      }),
    );
  }

  /**
   * After the library work queued before it and the text typed meanwhile
   * has gone in (also what a switch held): flush, freeze, flush again, keep
   * the caret, then close the window; a failure leaves it open and editable.
   * The status says at once that the text is being saved, also while
   * earlier work still runs.
   * What the window took until the page runs the quit comes first, also
   * what was typed after the quit was asked for: a page that was stuck
   * takes the keys and clicks waiting for it, and the steps they start,
   * then quits.
   */
  quit = async (): Promise<void> => {
    if (this.session && this.status !== "failed") this.set_status("saving");
    await this.deps.settle_to_quit();
    return this.queue(async () => {
      const editor = this.session;
      await this.route.land_all(editor);
      try {
        await this.save_and_close(editor);
      } catch (failure) {
        if (editor && this.session === editor) this.set_status(status_of(editor));
        throw failure;
      }
    });
  };

  private async save_and_close(editor: EditorSession | null): Promise<void> {
    if (!editor) {
      await this.deps.call("window_action", { action: "close" });
      return;
    }
    await editor.flush();
    editor.freeze(true);
    try {
      await editor.flush();
      editor.persistPosition();
      await this.deps.call("window_action", { action: "close" });
    } catch (failure) {
      editor.freeze(false);
      throw failure;
    }
  }

  /**
   * Files dropped on the window go into the folder under the drop point,
   * else into the current folder. The open manuscript stays editable
   * meanwhile: what is typed goes into it and is saved before the first
   * dropped file opens.
   */
  private drop(payload: unknown): void {
    const [x, y] = Array.isArray(payload) ? payload : [];
    const ratio = this.deps.pixel_ratio();
    const placed = typeof x === "number" && typeof y === "number";
    const hit = placed ? this.deps.hit_test(x / ratio, y / ratio) : null;
    const dir = hit ? (hit.folder ? hit.item : parent_item(hit.item)) : this.dir;
    const en = this.en;
    void this.queue(async () => {
      await this.session?.flush();
      const outcome = await this.deps.call("collect_drop", { dir, en });
      await this.session?.flush();
      await this.apply_made(outcome);
    });
  }

  /** The page root is going away: stop listening, keep failures off the screen, end the editor. */
  dispose(): void {
    this.mounted = false;
    clearTimeout(this.titleRefresh);
    for (const unlisten of this.unlisteners.splice(0)) unlisten();
    this.session?.destroy();
    this.session = null;
  }
}
