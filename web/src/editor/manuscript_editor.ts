// The editor object of the open document: it owns the view and the statistics
// worker and everything about saving (net edits only, one save at a time,
// never an input method's passing text), the caret and the statistics cache.
import { isolateHistory, redo, undo } from "@codemirror/commands";
import { type ChangeSet, EditorSelection, type Transaction, type TransactionSpec } from "@codemirror/state";
import { EditorView, type ViewUpdate, runScopeHandlers } from "@codemirror/view";
import type { AnalysisAnswer, AnalysisMessage } from "../analysis/analysis_session";
import { type CallCommand, type DocumentRead, call_command, failure_text } from "../client/commands";
import { ERROR_CODES } from "../client/error_codes";
import type { Item, Metrics, Styles, Typesetting } from "../client/records";
import { type KeyStore, page_storage, read_key, write_key } from "../client/storage";
import type { HeldPress } from "../shell/input_hold";
import { plan_autosave } from "./autosave";
import { styles_field } from "./band_field";
import { map_styles, same_styles } from "./bands";
import { restore_caret } from "./caret";
import { composition_ended, open_composition_of, outside_editor_composition, passing_change, record_ended_composition, written_text } from "./composition_history";
import { create_editor_view, is_reading, set_frozen, set_label, set_reading } from "./editor_view";
import { edits_of } from "./edits";
import { composing, set_search_mark, title_line } from "./view_modes";

/** What the editor reports of saving: all saved, changes wait for the autosave, a save runs, the last save failed. */
export type SaveStatus = "saved" | "unsaved" | "saving" | "failed";

export const WORKER_FAILED = "无法更新统计与大纲，请保存后重新打开。";
export const DOCUMENT_CLOSED = "文稿已关闭";
const CARET_DELAY_MS = 450;

export interface EditorHooks {
  analysis: (value: Metrics) => void;
  status: (status: SaveStatus) => void;
  error: (text: string) => void;
  /** A save succeeded after the failed one that reported `text`: that failure is over. */
  recovered: (text: string) => void;
}

export interface AnalysisWorker {
  postMessage(message: AnalysisMessage): void;
  terminate(): void;
  onmessage: ((event: MessageEvent<AnalysisAnswer>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
}

export interface EditorDeps {
  call: CallCommand;
  start_worker: () => AnalysisWorker;
  store: KeyStore | null;
}

export function start_analysis_worker(): AnalysisWorker {
  return new Worker(new URL("../analysis/analysis.worker.ts", import.meta.url), { type: "module" });
}

export const page_editor_deps = (): EditorDeps => ({ call: call_command, start_worker: start_analysis_worker, store: page_storage() });

export interface EditorOptions {
  host: HTMLElement;
  at: Item;
  revision: string;
  text: string;
  hooks: EditorHooks;
  positionKey: string;
  typesetting: Typesetting;
}

type Timer = ReturnType<typeof setTimeout> | undefined;

export class ManuscriptEditor {
  readonly at: Item;
  revision: string;
  readonly hooks: EditorHooks;
  readonly positionKey: string;
  readonly view: EditorView;
  readonly typeListeners = new Set<() => void>();
  frozen = false;

  private readonly worker: AnalysisWorker;
  private readonly deps: EditorDeps;
  private pending: ChangeSet | null = null;
  private writing: Promise<void> | null = null;
  private timer: Timer;
  private dirtyAt = 0;
  private composing = false;
  private seq = 0;
  private last: AnalysisAnswer | null = null;
  private waiters: { resolve: (value: Metrics) => void; reject: (error: Error) => void }[] = [];
  private dead = false;
  private workerError = "";
  private lastCached = "";
  // What the last failed save reported, until a save succeeds.
  private failureReported: string | null = null;
  private get lastSaveFailed(): boolean {
    return this.failureReported !== null;
  }
  private positionTimer: Timer;
  private composeEndTimer: Timer;
  private compositionWaiters: (() => void)[] = [];
  private styleDirty = false;
  private styleToken: string | null;
  // Once the stored typesetting changed elsewhere, the bands are no longer
  // saved until the document is opened again; the text goes on being saved.
  private typeConflict = false;
  private readonly selection_listener = () => this.captureReadingSelection();

  constructor(options: EditorOptions, deps: EditorDeps = page_editor_deps()) {
    this.at = options.at;
    this.revision = options.revision;
    this.hooks = options.hooks;
    this.positionKey = options.positionKey;
    this.styleToken = options.typesetting.token;
    this.deps = deps;
    this.worker = deps.start_worker();
    this.worker.onmessage = (event) => this.on_answer(event.data);
    this.worker.onerror = () => this.on_worker_failure();
    const caret = restore_caret(read_key(this.positionKey, deps.store), options.text);
    this.view = create_editor_view(
      options.host,
      options.text,
      { update: (update) => this.on_update(update), composition: (on) => this.on_composition(on), blur: () => this.on_blur() },
      caret,
      options.typesetting.styles,
      options.typesetting.titleLine,
    );
    if (caret !== 0) this.view.dispatch({ effects: EditorView.scrollIntoView(caret, { y: "center" }) });
    options.host.ownerDocument.addEventListener("selectionchange", this.selection_listener);
    this.worker.postMessage({ type: "open", seq: 0, text: options.text });
  }

  /** Something is unsaved, a commit that has ended a composition included. */
  get isDirty(): boolean {
    return this.styleDirty || this.pending !== null || this.writing !== null || composition_ended(this.view);
  }

  /**
   * The last save failed and none has succeeded since. Refused typesetting
   * counts until the document is opened again, though the text goes on being
   * saved: only reopening brings the bands back in step.
   */
  get saveFailed(): boolean {
    return this.lastSaveFailed || this.typeConflict;
  }

  get inComposition(): boolean {
    return this.composing;
  }

  private styles_to_save(): boolean {
    return this.styleDirty && !this.typeConflict;
  }

  private report(status: SaveStatus): void {
    if (!this.dead) this.hooks.status(status);
  }

  private on_update(update: ViewUpdate): void {
    const bands_changed = update.startState.field(styles_field) !== update.state.field(styles_field);
    if (update.selectionSet || update.docChanged) {
      clearTimeout(this.positionTimer);
      this.positionTimer = setTimeout(() => this.persistPosition(), CARET_DELAY_MS);
    }
    if (bands_changed || update.selectionSet || (update.docChanged && !update.state.selection.main.empty)) {
      for (const listener of [...this.typeListeners]) listener();
    }
    if (update.docChanged) {
      this.seq += 1;
      this.worker.postMessage({ type: "edit", seq: this.seq, edits: edits_of(update.changes) });
    }
    const typed = written_changes(update.transactions);
    if (bands_changed || (typed && Object.keys(update.state.field(styles_field)).length > 0)) this.styleDirty = true;
    if (!typed) {
      if (bands_changed && !this.typeConflict) {
        this.dirtyAt ||= Date.now();
        this.report("unsaved");
        this.schedule();
      }
      return;
    }
    this.pending = this.pending ? this.pending.compose(typed) : typed;
    this.dirtyAt ||= Date.now();
    this.report(this.lastSaveFailed ? "failed" : "unsaved");
    this.schedule();
  }

  private on_composition(on: boolean): void {
    clearTimeout(this.composeEndTimer);
    this.composing = true;
    if (on) return;
    this.composeEndTimer = setTimeout(() => {
      this.composing = false;
      this.end_composition_waits();
    }, 0);
  }

  composition_over(patience_ms: number): Promise<void> {
    if (!this.composing) return Promise.resolve();
    return new Promise((over) => {
      this.compositionWaiters.push(over);
      setTimeout(over, patience_ms);
    });
  }

  private end_composition_waits(): void {
    for (const over of this.compositionWaiters.splice(0)) over();
  }

  private on_blur(): void {
    if (!this.dead && !this.lastSaveFailed) this.flush().catch(() => undefined);
  }

  /** Starts the autosave timer when something is unsaved and nothing holds saving back. */
  schedule(): void {
    clearTimeout(this.timer);
    const delay = plan_autosave(
      { dead: this.dead, unsaved: this.pending !== null || this.styles_to_save(), saveFailed: this.lastSaveFailed, dirtyAt: this.dirtyAt },
      Date.now(),
    );
    if (delay !== null) this.timer = setTimeout(() => this.flush().catch(() => undefined), delay);
  }

  /**
   * Saves whatever is unsaved now, a composition that has ended included;
   * one still open is left out, and saved once committed. Rejects with the
   * error of a failed save.
   */
  async flush(): Promise<void> {
    clearTimeout(this.timer);
    if (this.dead) return;
    record_ended_composition(this.view);
    if (this.writing) {
      await this.writing;
      return this.flush();
    }
    const edits = this.pending;
    const with_styles = this.styles_to_save();
    if (!edits && !with_styles) return;
    const bands = this.written_bands();
    if (with_styles) this.styleDirty = false;
    this.pending = null;
    this.dirtyAt = 0;
    this.report("saving");
    const save = this.save(edits, with_styles ? bands : null).finally(() => {
      this.writing = null;
    });
    this.writing = save;
    await save;
    if (this.dead) return;
    if (this.pending || this.styles_to_save()) return this.flush();
    this.report("saved");
    this.cache();
  }

  /** The bands of the writer's text: those of the text shown, less what a composition passing through moved. */
  private written_bands(): Styles {
    const bands = this.view.state.field(styles_field);
    const open = open_composition_of(this.view.state);
    return open ? map_styles(bands, open.changes.invert(open.before)) : bands;
  }

  /** The text first, then the bands, which must name the revision the text save produced. */
  private async save(edits: ChangeSet | null, bands: Styles | null): Promise<void> {
    let text_saved = false;
    try {
      if (edits) {
        this.revision = await this.deps.call("save_document", { at: this.at, revision: this.revision, edits: edits_of(edits) });
        text_saved = true;
      }
      if (bands) {
        this.styleToken = await this.deps.call("save_typesetting", { at: this.at, revision: this.revision, token: this.styleToken, styles: bands });
      }
      if (this.failureReported !== null) this.hooks.recovered(this.failureReported);
      this.failureReported = null;
    } catch (failure) {
      if (this.dead) return;
      const text = failure_text(failure);
      if (edits && !text_saved) this.pending = this.pending ? edits.compose(this.pending) : edits;
      if (bands) this.styleDirty = true;
      if (bands && text === ERROR_CODES.TYPE_CONFLICT) {
        this.typeConflict = true;
        this.hooks.error(text);
        return;
      }
      this.failureReported = text;
      this.dirtyAt = Date.now();
      this.report("failed");
      this.hooks.error(text);
      throw failure;
    }
  }

  /**
   * Takes in a change a library step has already written (a folder
   * renumber): applied to the text it gives `written`, stored with
   * `typesetting`. It becomes one step of the editor's history, undone like
   * any other, and is not saved again; the bands are saved only where they
   * moved otherwise than the stored ones. False, changing nothing, while
   * anything is unsaved or when the change does not give the written text.
   */
  takeWritten(change: TransactionSpec, written: DocumentRead, typesetting: Typesetting): boolean {
    if (this.dead || this.isDirty) return false;
    const transaction = this.view.state.update(change);
    if (transaction.newDoc.toString() !== written.text) return false;
    this.view.dispatch(transaction);
    clearTimeout(this.timer);
    this.pending = null;
    this.dirtyAt = 0;
    this.revision = written.revision;
    this.styleToken = typesetting.token;
    this.styleDirty = !same_styles(this.view.state.field(styles_field), typesetting.styles);
    this.report(this.styles_to_save() ? "unsaved" : "saved");
    this.schedule();
    return true;
  }

  private on_answer(answer: AnalysisAnswer): void {
    if (this.dead || answer.seq !== this.seq) return;
    this.last = answer;
    this.hooks.analysis(answer.value);
    const waiting = this.waiters;
    this.waiters = [];
    for (const waiter of waiting) waiter.resolve(answer.value);
    this.cache();
  }

  private on_worker_failure(): void {
    if (this.dead) return;
    this.workerError = WORKER_FAILED;
    this.hooks.error(WORKER_FAILED);
    this.reject_waiters(WORKER_FAILED);
  }

  private reject_waiters(text: string): void {
    const waiting = this.waiters;
    this.waiters = [];
    for (const waiter of waiting) waiter.reject(new Error(text));
  }

  /** The statistics of the current text. */
  analysis(): Promise<Metrics> {
    if (this.workerError) return Promise.reject(new Error(this.workerError));
    if (this.last && this.last.seq === this.seq) return Promise.resolve(this.last.value);
    return new Promise((resolve, reject) => this.waiters.push({ resolve, reject }));
  }

  /** Stores the statistics of a saved revision once, when they cover every change; not after a worker failure. */
  private cache(): void {
    if (this.pending || this.writing || this.dead || !this.last || this.last.seq !== this.seq) return;
    // The worker counts a composition's passing text, which the saved revision lacks.
    if (open_composition_of(this.view.state)) return;
    if (this.workerError || this.lastCached === this.revision) return;
    const revision = this.revision;
    this.lastCached = revision;
    this.deps.call("cache_analysis", { at: this.at, revision, value: this.last.value }).catch(() => {
      if (this.lastCached === revision) this.lastCached = "";
    });
  }

  persistPosition(): void {
    clearTimeout(this.positionTimer);
    write_key(this.positionKey, String(this.view.state.selection.main.head), this.deps.store);
  }

  freeze(on: boolean): void {
    this.frozen = on;
    set_frozen(this.view, on);
  }

  preview(on: boolean): void {
    set_reading(this.view, on);
  }

  jump(position: number): void {
    const at = Math.min(position, this.view.state.doc.length);
    this.view.dispatch({
      selection: EditorSelection.cursor(at),
      annotations: isolateHistory.of("after"),
      effects: EditorView.scrollIntoView(at, { y: "center" }),
    });
    this.view.focus();
  }

  owns(element: Element): boolean {
    return this.view.contentDOM.contains(element);
  }

  /** Whether the first line shows as the manuscript's title. */
  get titleLine(): boolean {
    return this.view.state.facet(title_line);
  }

  get text_area(): Element {
    return this.view.contentDOM;
  }

  type(text: string): void {
    if (this.view.state.readOnly) return;
    this.view.dispatch(this.view.state.replaceSelection(text), { userEvent: "input.type", scrollIntoView: true });
  }

  press(key: HeldPress): void {
    if (this.view.state.readOnly) return;
    runScopeHandlers(this.view, new KeyboardEvent("keydown", key), "editor");
  }

  mark(text: string): void {
    this.view.dispatch({ effects: set_search_mark.of(text) });
  }

  /** The caret offset, the whole text, focus and the text area's label, as the controller uses them. */
  caret(): number {
    return this.view.state.selection.main.head;
  }

  /** The writer's text, without a composition's passing text. */
  text(): string {
    return written_text(this.view.state).toString();
  }

  titleSource(): string {
    const doc = written_text(this.view.state);
    for (let number = 1; number <= doc.lines; number++) {
      const line = doc.line(number).text;
      if (line.trim() !== "") return line;
    }
    return "";
  }

  focus(): void {
    this.view.focus();
  }

  hasFocus(): boolean {
    return this.view.hasFocus;
  }

  /** Lays the view out again after its host was hidden or resized. */
  measure(): void {
    this.view.requestMeasure();
  }

  /** The editor's own undo or redo (the window's accelerators take the keys before the view sees them). */
  history(step: "undo" | "redo"): void {
    outside_editor_composition(step === "undo" ? undo : redo)(this.view);
  }

  label(text: string): void {
    set_label(this.view, text);
  }

  /** While reading, text the user selects on the page becomes the editor's selection. */
  captureReadingSelection(): void {
    if (!is_reading(this.view) || this.dead || this.composing || composing(this.view)) return;
    const selection = this.view.dom.ownerDocument.getSelection();
    const content = this.view.contentDOM;
    if (!selection?.anchorNode || !selection.focusNode) return;
    if (!content.contains(selection.anchorNode) || !content.contains(selection.focusNode)) return;
    const anchor = this.view.posAtDOM(selection.anchorNode, selection.anchorOffset);
    const head = this.view.posAtDOM(selection.focusNode, selection.focusOffset);
    const main = this.view.state.selection.main;
    if (anchor !== main.anchor || head !== main.head) this.view.dispatch({ selection: EditorSelection.single(anchor, head) });
  }

  /** Ends the object without saving; a save already running completes unseen. */
  destroy(): void {
    this.persistPosition();
    this.dead = true;
    clearTimeout(this.timer);
    clearTimeout(this.composeEndTimer);
    this.end_composition_waits();
    this.reject_waiters(DOCUMENT_CLOSED);
    this.view.dom.ownerDocument.removeEventListener("selectionchange", this.selection_listener);
    this.worker.terminate();
    this.view.destroy();
  }
}

/**
 * What `transactions` changed of the writer's text, or null when nothing:
 * the changes of a composition's passing text are left out. Within an
 * update those come before any others and end on the writer's text
 * (recording a composition takes its changes back before it makes them
 * again), so the others follow on from it.
 */
function written_changes(transactions: readonly Transaction[]): ChangeSet | null {
  let changes: ChangeSet | null = null;
  for (const transaction of transactions) {
    if (!transaction.docChanged || transaction.annotation(passing_change)) continue;
    changes = changes ? changes.compose(transaction.changes) : transaction.changes;
  }
  return changes;
}
