// The state and actions of one ideas, tags or trash page for one root. Loads
// that were overtaken, or answered after the page went away, are dropped by a
// counter; changes run one at a time in the order asked, and every change
// reloads the list. A change asked of the tag field or the ideas composer
// takes the text it held when asked, and that text comes off it once the
// change went in, while what was typed meanwhile stays.
import { type CallCommand, failure_text } from "../client/commands";
import type { Change, Item, Materials } from "../client/records";
import type { KeyStore } from "../client/storage";
import { FieldAsks } from "./field_asks";
import {
  EMPTY_DRAFT,
  draft_after_deletion,
  draft_after_save,
  draft_json,
  draft_key,
  edits_changed_idea,
  parse_draft,
  read_draft,
  write_draft,
} from "./idea_draft";
import type { IdeaDraft, MaterialsKind, PurgeRequest } from "./records";
import { Notifier } from "../ui/notifier";

export const IDEA_SAVED = "penwick:idea-saved";

/** The page's own notice when an edited idea changed before it was saved. */
export const STALE_IDEA = "STALE_IDEA";

export interface IdeaSaved {
  key: string;
  snapshot: string;
  source: number;
}

/** One entry per idea save in flight, across every page instance: [root, draft] as JSON. */
const pending_idea_saves = new Set<string>();

let instances = 0;

export interface MaterialsDeps {
  kind: MaterialsKind;
  root: string;
  /** The root's display name, the label of emptying the whole trash. */
  title: string;
  call: CallCommand;
  /** Runs a change through the library queue; rejects with the failure. */
  change: (change: Change) => Promise<void>;
  store: KeyStore | null;
  /** Where "penwick:idea-saved" travels between pages: the window. */
  events: EventTarget;
}

export interface MaterialsState {
  materials: Materials | null;
  error: string;
  busy: boolean;
  purge: PurgeRequest | null;
  filter: string;
  draft: IdeaDraft;
  newTag: string;
  selected: string | null;
  /** The idea whose deletion waits for confirmation. */
  deleting: number | null;
}

interface ChangeSteps {
  /** Runs as soon as the change has been answered, even when the page is gone. */
  answered?: () => void;
  reloaded?: () => void;
  /** The change failed, or was dropped behind one that failed. */
  failed?: () => void;
  /** Runs last, whatever the outcome. */
  ended?: () => void;
}

interface AskedChange extends ChangeSteps {
  change: Change;
  /** Tells the asker its change has run. */
  done: () => void;
}

/** The field's text less `sent` at its start; all of it when the writer changed that start meanwhile. */
function text_after(field: string, sent: string): string {
  return field.startsWith(sent) ? field.slice(sent.length) : field;
}

export class MaterialsModel extends Notifier {
  state: MaterialsState;
  readonly token = ++instances;

  private loads = 0;
  private shown = false;
  private running = false;
  private queue: AskedChange[] = [];
  /** A composition is open in the page's field, whose text nothing may send or cut. */
  private composing = false;
  private readonly tagAsks = new FieldAsks<string>(text_after);
  private readonly ideaAsks = new FieldAsks<IdeaDraft>(draft_after_save);

  constructor(private readonly deps: MaterialsDeps) {
    super();
    const draft = deps.kind === "notes" ? read_draft(deps.root, deps.store) : EMPTY_DRAFT;
    this.state = { materials: null, error: "", busy: false, purge: null, filter: "", draft, newTag: "", selected: null, deleting: null };
  }

  get root(): string {
    return this.deps.root;
  }

  private update(fields: Partial<MaterialsState>): void {
    this.state = { ...this.state, ...fields };
    this.notify();
  }

  /** The page is shown: load once and hear saved ideas; returns what ends it. */
  start(): () => void {
    this.shown = true;
    this.load_or_tell();
    this.deps.events.addEventListener(IDEA_SAVED, this.on_idea_saved);
    return () => {
      this.deps.events.removeEventListener(IDEA_SAVED, this.on_idea_saved);
      this.shown = false;
      this.loads++;
    };
  }

  /**
   * The library changed elsewhere in the window (an entry trashed from the
   * tree, say): load again, unless a change of this page runs, which reloads
   * when it is answered.
   */
  reload(): void {
    if (this.shown && !this.running) this.load_or_tell();
  }

  private load_or_tell(): void {
    this.load().catch((failure) => {
      if (this.shown) this.update({ error: failure_text(failure) });
    });
  }

  private async load(): Promise<void> {
    const ticket = ++this.loads;
    const materials = await this.deps.call("materials", { root: this.deps.root });
    if (!this.shown || ticket !== this.loads) return;
    const { selected } = this.state;
    const kept = selected !== null && Object.hasOwn(materials.trash, selected) ? selected : null;
    this.update({ materials, selected: kept });
  }

  /** Runs the change after those asked before it; resolves once it has run, or was dropped. */
  private run_change(change: Change, steps: ChangeSteps = {}): Promise<void> {
    return new Promise((done) => {
      this.queue.push({ change, ...steps, done });
      void this.run_queue();
    });
  }

  /** A failure drops the changes asked after it: each was asked of the list as it would be with the one before. */
  private async run_queue(): Promise<void> {
    if (this.running) return;
    this.running = true;
    this.update({ busy: true });
    let next = this.queue.shift();
    while (next) {
      if (!(await this.run_one(next))) this.drop_queue();
      const ran = next;
      next = this.queue.shift();
      // The last asker hears of its change once the page is free.
      if (!next) this.stop_running();
      ran.done();
    }
  }

  private stop_running(): void {
    this.running = false;
    if (this.shown) this.update({ busy: false });
  }

  private drop_queue(): void {
    for (const dropped of this.queue.splice(0)) {
      dropped.failed?.();
      dropped.ended?.();
      dropped.done();
    }
  }

  /** Whether the change went in and the list was reloaded after it. */
  private async run_one(asked: AskedChange): Promise<boolean> {
    this.update({ error: "" });
    let answered = false;
    try {
      await this.deps.change(asked.change);
      answered = true;
      asked.answered?.();
      if (!this.shown) return true;
      await this.load();
      if (!this.shown) return true;
      this.update({ purge: null, deleting: null });
      asked.reloaded?.();
      return true;
    } catch (failure) {
      if (!answered) asked.failed?.();
      if (this.shown) {
        this.update({ purge: null, deleting: null, error: failure_text(failure) });
        await this.load().catch(() => undefined);
      }
      return false;
    } finally {
      asked.ended?.();
    }
  }

  /**
   * Runs a change that takes `value` from the page's field; once it went in,
   * `value` comes off the field as the run ends.
   */
  private run_asked<T>(asks: FieldAsks<T>, value: T, change: Change, steps: ChangeSteps = {}): Promise<void> {
    const ask = asks.ask(value);
    return this.run_change(change, {
      ...steps,
      answered: () => {
        asks.went_in(ask);
        steps.answered?.();
      },
      failed: () => asks.give_back(ask),
      ended: () => {
        steps.ended?.();
        this.settle_field();
      },
    });
  }

  // Text set from under a composition breaks the word being composed, so what went in comes off the field at its end.
  private settle_field(): void {
    if (!this.shown || this.composing) return;
    if (this.deps.kind === "tags") this.type_tag(this.tagAsks.settle(this.state.newTag));
    if (this.deps.kind === "notes") this.set_draft(this.ideaAsks.settle(this.state.draft));
  }

  composition_start = (): void => {
    this.composing = true;
  };

  /** The composition in the page's field ended, leaving `text` there. */
  composition_end = (text: string): void => {
    this.composing = false;
    if (this.deps.kind === "tags") this.type_tag(text);
    else this.type_idea(text);
    this.settle_field();
  };

  // Ideas.

  private set_draft(draft: IdeaDraft): void {
    write_draft(this.deps.root, draft, this.deps.store);
    this.update({ draft });
  }

  type_idea = (text: string): void => this.set_draft({ ...this.state.draft, text });

  choose_idea = (index: number): void => {
    const idea = this.state.materials?.notes[index];
    if (idea !== undefined) this.set_draft({ text: idea, index, original: idea });
  };

  cancel_edit = (): void => this.set_draft(EMPTY_DRAFT);

  /**
   * Saves what the composer holds beyond the saves asked before, after
   * them: a new idea, or the edited one, expecting what the save before
   * it will have stored.
   */
  save_idea = async (): Promise<void> => {
    const { draft, materials } = this.state;
    if (this.composing || draft.text.trim() === "") return;
    if (edits_changed_idea(draft, materials)) {
      this.set_draft({ text: draft.text });
      this.update({ error: STALE_IDEA });
      return;
    }
    const saving = this.ideaAsks.rest(draft);
    const text = saving.text.trim();
    const snapshot = draft_json(saving);
    const guard = JSON.stringify([this.deps.root, snapshot]);
    if (text === "" || pending_idea_saves.has(guard)) return;
    pending_idea_saves.add(guard);
    const { root } = this.deps;
    const change: Change =
      saving.index === undefined ? { kind: "note", root, text } : { kind: "note", root, index: saving.index, text, expected: saving.original };
    await this.run_asked(this.ideaAsks, saving, change, {
      answered: () => this.announce_saved(saving),
      ended: () => pending_idea_saves.delete(guard),
    });
  };

  /** The stored draft loses what was saved, also when this page is gone; every ideas page of the root hears of it. */
  private announce_saved(saved: IdeaDraft): void {
    const { root, store } = this.deps;
    write_draft(root, draft_after_save(read_draft(root, store), saved), store);
    const detail: IdeaSaved = { key: draft_key(root), snapshot: draft_json(saved), source: this.token };
    this.deps.events.dispatchEvent(new CustomEvent(IDEA_SAVED, { detail }));
  }

  // A save by another page of this root, one that went away while saving, comes
  // off the composer as this page's own saves do; those come off as their runs end.
  private readonly on_idea_saved = (event: Event): void => {
    const detail = (event as CustomEvent<IdeaSaved>).detail;
    if (this.deps.kind !== "notes" || detail?.key !== draft_key(this.deps.root) || detail.source === this.token) return;
    this.ideaAsks.went_in_elsewhere(parse_draft(detail.snapshot));
    this.settle_field();
    this.load().catch(() => undefined);
  };

  ask_delete = (index: number | null): void => this.update({ deleting: index });

  confirm_delete = (): Promise<void> => {
    const index = this.state.deleting;
    const expected = index === null ? undefined : this.state.materials?.notes[index];
    if (index === null || expected === undefined) return Promise.resolve();
    return this.run_change(
      { kind: "note", root: this.deps.root, index, expected },
      { reloaded: () => this.set_draft(draft_after_deletion(this.state.draft, index)) },
    );
  };

  // Tags.

  type_tag = (text: string): void => this.update({ newTag: text });

  /** Adds what the field holds beyond the tags asked before, after them; what is typed meanwhile stays in the field. */
  add_tag = (at: Item): Promise<void> => {
    const sent = this.tagAsks.rest(this.state.newTag);
    const tag = sent.trim();
    if (tag === "" || this.composing) return Promise.resolve();
    return this.run_asked(this.tagAsks, sent, { kind: "tag", at, tag, remove: false });
  };

  remove_tag = (rel: string, tag: string): Promise<void> => this.run_change({ kind: "tag", at: { root: this.deps.root, rel }, tag, remove: true });

  toggle_filter = (tag: string): void => this.update({ filter: this.state.filter === tag ? "" : tag });

  // Trash.

  select = (key: string | null): void => this.update({ selected: key });

  toggle = (key: string): void => this.select(this.state.selected === key ? null : key);

  restore = (key: string): Promise<void> => this.run_change({ kind: "restore", root: this.deps.root, key });

  /** Opens the confirmation, only when the list carries a revision to guard the deletion; whether it opened. */
  ask_purge = (keys: string[], all: boolean): boolean => {
    const revision = this.state.materials?.revision;
    if (!revision) return false;
    const label = all ? this.deps.title : (this.state.materials?.trash[keys[0]] ?? "");
    this.update({ purge: { keys, revision, label, all } });
    return true;
  };

  cancel_purge = (): void => this.update({ purge: null });

  confirm_purge = (): Promise<void> => {
    const purge = this.state.purge;
    if (!purge) return Promise.resolve();
    return this.run_change({ kind: "purgeTrash", root: this.deps.root, keys: purge.keys, revision: purge.revision });
  };
}
