// The stored side of one mind map: loading its adjustments, saving them one
// request at a time with the last answered revision, the pending title edit
// and the export. The view draws what this holds and tells it what the writer did.
import { type CallCommand, failure_text } from "../client/commands";
import type { DiagramState, Item, MapFormat } from "../client/records";
import type { OutlineNode } from "../outline/outline_node";
import { type Changes, changes_from_record, changes_record, empty_changes } from "./changes";
import { type ExportDeps, export_map, page_export_deps } from "./export/export_map";
import { Notifier } from "../ui/notifier";

export const TITLE_PAUSE_MS = 500;

export interface MapSessionDeps {
  call: CallCommand;
  scope: Item;
  key: string;
  /** True while leaving would lose work, false once that is over. */
  blocked: (flag: boolean) => void;
  exports?: ExportDeps;
}

export interface MapState {
  changes: Changes;
  loaded: boolean;
  error: string;
  saving: boolean;
  title: string;
  exporting: boolean;
  exported: boolean;
}

interface TitleEdit {
  id: string;
  text: string;
  before: string;
}

export class MapSession extends Notifier {
  state: MapState = { changes: empty_changes(), loaded: false, error: "", saving: false, title: "", exporting: false, exported: false };

  private revision: string | null = null;
  private newest: Changes = this.state.changes;
  private saved: Changes = this.state.changes;
  private saveRunning = false;
  private edit: TitleEdit | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private composing = false;
  private selected = "root";
  /** The selected node's label as the map shows it. */
  private label = "";
  private mounted = false;

  constructor(private readonly deps: MapSessionDeps) {
    super();
  }

  get unsaved(): boolean {
    return this.newest !== this.saved;
  }

  private set(fields: Partial<MapState>): void {
    if (!this.mounted) return;
    this.state = { ...this.state, ...fields };
    this.notify();
  }

  private load(): Promise<DiagramState> {
    return this.deps.call("load_diagram", { at: this.deps.scope, key: this.deps.key });
  }

  /** Takes a stored state as both the newest and the saved adjustments. */
  private take(answer: DiagramState): void {
    this.revision = answer.revision;
    this.newest = this.saved = changes_from_record(answer.changes);
    this.set({ changes: this.newest, loaded: true, error: "" });
  }

  start = async (): Promise<void> => {
    this.mounted = true;
    try {
      const answer = await this.load();
      if (this.mounted) this.take(answer);
    } catch (failure) {
      this.set({ error: failure_text(failure) });
    }
  };

  dispose = (): void => {
    this.mounted = false;
    this.clear_timer();
  };

  commit = (next: Changes): void => {
    if (!this.state.loaded || next === this.newest) return;
    this.newest = next;
    this.set({ changes: next, exported: false });
    void this.save_loop();
  };

  /** One loop at a time: changes made while a save runs go out in its next pass. */
  save_loop = async (): Promise<void> => {
    if (this.saveRunning) return;
    this.saveRunning = true;
    this.set({ saving: true });
    this.deps.blocked(true);
    try {
      while (this.newest !== this.saved) {
        const value = this.newest;
        const args = { at: this.deps.scope, key: this.deps.key, revision: this.revision, changes: changes_record(value) };
        this.revision = await this.deps.call("save_diagram", args);
        this.saved = value;
      }
      if (this.mounted) {
        this.set({ error: "" });
        this.deps.blocked(this.edit !== null);
      }
    } catch (failure) {
      this.set({ error: failure_text(failure) });
    } finally {
      this.saveRunning = false;
      this.set({ saving: false });
    }
  };

  /**
   * Replaces the adjustments with the file's. When the file cannot be read
   * either, the unsaved adjustments are dropped all the same and the map is
   * left unloaded, as after a failed first load: the writer is never held.
   */
  discard = async (): Promise<void> => {
    this.edit = null;
    this.clear_timer();
    try {
      const answer = await this.load();
      if (!this.mounted) return;
      this.take(answer);
    } catch (failure) {
      if (!this.mounted) return;
      this.newest = this.saved;
      this.set({ changes: this.saved, loaded: false, error: failure_text(failure) });
    }
    this.deps.blocked(false);
  };

  /**
   * The selected node or its label changed: the field shows it unless it is
   * being edited, or already holds it as typed (a label written at a pause,
   * a space typed before the next word included).
   */
  show_selected = (id: string, label: string): void => {
    const same_node = id === this.selected;
    this.selected = id;
    this.label = label;
    if (this.edit?.id === id || (same_node && this.state.title.trim() === label)) return;
    this.set({ title: label });
  };

  type_title = (text: string, node: { id: string; label: string }): void => {
    this.set({ title: text, exported: false });
    this.edit = { id: node.id, text, before: this.edit?.id === node.id ? this.edit.before : node.label };
    this.deps.blocked(true);
    this.clear_timer();
    if (!this.composing) this.timer = setTimeout(this.write_title, TITLE_PAUSE_MS);
  };

  composition_start = (): void => {
    this.composing = true;
    this.clear_timer();
  };

  composition_end = (text: string, node: { id: string; label: string }): void => {
    this.composing = false;
    this.type_title(text, node);
  };

  get is_composing(): boolean {
    return this.composing;
  }

  /** Leaving the field writes its title, and the field shows the selected node's label then. */
  commit_title = (): void => {
    const written = this.write_title();
    this.set({ title: written ?? this.label });
  };

  /**
   * Writes the title typed, unless it is blank or the label it had; the
   * label written when it is the selected node's. A pause in the typing
   * writes this way and leaves the field as typed: a field emptied to be
   * written anew is not filled again under the writer's hands.
   */
  private readonly write_title = (): string | null => {
    this.clear_timer();
    const edit = this.edit;
    if (!edit) return null;
    this.edit = null;
    const label = edit.text.trim();
    const writes = label !== "" && label !== edit.before;
    if (writes) this.commit({ ...this.newest, labels: new Map(this.newest.labels).set(edit.id, label) });
    this.deps.blocked(this.saveRunning || this.unsaved);
    return writes && edit.id === this.selected ? label : null;
  };

  export = async (root: OutlineNode, format: MapFormat, en: boolean): Promise<void> => {
    if (!this.state.loaded || this.state.exporting) return;
    this.set({ exporting: true, exported: false });
    try {
      const written = await export_map(root, format, en, this.deps.exports ?? page_export_deps());
      this.set({ exported: written });
    } catch (failure) {
      this.set({ error: failure_text(failure) });
    } finally {
      this.set({ exporting: false });
    }
  };

  private clear_timer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}
