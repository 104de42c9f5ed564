// The state and actions of one ideas, tags or trash page for one root. Loads
// that were overtaken, or answered after the page went away, are dropped by a
// counter; one change runs at a time, and every change reloads the list.
import { type CallCommand, failure_text } from "../client/commands";
import type { Change, Item, Materials } from "../client/records";
import { type KeyStore, read_key, remove_key } from "../client/storage";
import { EMPTY_DRAFT, draft_after_deletion, draft_json, draft_key, edits_changed_idea, read_draft, write_draft } from "./idea_draft";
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
  private tagComposing = false;
  /** The field's text an add sent, taken off its start once the list is reloaded and no composition is open there. */
  private sentTag: string | null = null;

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

  private async run_change(change: Change, steps: ChangeSteps = {}): Promise<void> {
    if (this.running) return;
    this.running = true;
    this.update({ busy: true, error: "" });
    try {
      await this.deps.change(change);
      steps.answered?.();
      if (!this.shown) return;
      await this.load();
      if (!this.shown) return;
      this.update({ purge: null, deleting: null });
      steps.reloaded?.();
    } catch (failure) {
      if (this.shown) {
        this.update({ purge: null, deleting: null, error: failure_text(failure) });
        await this.load().catch(() => undefined);
      }
    } finally {
      this.running = false;
      if (this.shown) this.update({ busy: false });
    }
  }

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

  save_idea = async (): Promise<void> => {
    const { draft, busy, materials } = this.state;
    const text = draft.text.trim();
    if (text === "" || busy) return;
    if (edits_changed_idea(draft, materials)) {
      this.set_draft({ text: draft.text });
      this.update({ error: STALE_IDEA });
      return;
    }
    const snapshot = draft_json(draft);
    const guard = JSON.stringify([this.deps.root, snapshot]);
    if (this.running || pending_idea_saves.has(guard)) return;
    pending_idea_saves.add(guard);
    const { root } = this.deps;
    const change: Change =
      draft.index === undefined ? { kind: "note", root, text } : { kind: "note", root, index: draft.index, text, expected: draft.original };
    try {
      await this.run_change(change, { answered: () => this.announce_saved(snapshot) });
    } finally {
      pending_idea_saves.delete(guard);
    }
  };

  /** The stored draft goes only if nothing was typed since; every ideas page of the root hears of it. */
  private announce_saved(snapshot: string): void {
    const key = draft_key(this.deps.root);
    if (read_key(key, this.deps.store) === snapshot) remove_key(key, this.deps.store);
    const detail: IdeaSaved = { key, snapshot, source: this.token };
    this.deps.events.dispatchEvent(new CustomEvent(IDEA_SAVED, { detail }));
  }

  private readonly on_idea_saved = (event: Event): void => {
    const detail = (event as CustomEvent<IdeaSaved>).detail;
    if (this.deps.kind !== "notes" || detail?.key !== draft_key(this.deps.root)) return;
    if (draft_json(this.state.draft) === detail.snapshot) this.set_draft(EMPTY_DRAFT);
    if (detail.source !== this.token) this.load().catch(() => undefined);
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

  start_tag_composition = (): void => {
    this.tagComposing = true;
  };

  /** The composition in the tag field ended, leaving `text` there. */
  end_tag_composition = (text: string): void => {
    this.tagComposing = false;
    this.type_tag(text);
    this.drop_sent_tag();
  };

  /** What is typed while the tag goes in, a word being composed included, stays in the field. */
  add_tag = (at: Item): Promise<void> => {
    const sent = this.state.newTag;
    const tag = sent.trim();
    if (tag === "") return Promise.resolve();
    return this.run_change(
      { kind: "tag", at, tag, remove: false },
      {
        reloaded: () => {
          this.sentTag = sent;
          this.drop_sent_tag();
        },
      },
    );
  };

  // A field's text set from under a composition breaks the word being composed, so that waits for its end.
  private drop_sent_tag(): void {
    const sent = this.sentTag;
    if (sent === null || this.tagComposing) return;
    this.sentTag = null;
    this.type_tag(text_after(this.state.newTag, sent));
  }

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
