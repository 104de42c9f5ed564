// The cleanup section's state and flows, apart from the component: the chosen
// mode, scope and start, the one current preview run, and applying it.
import type { Text } from "@codemirror/state";
import { type CallCommand, failure_text, read_document_bytes } from "../client/commands";
import { ERROR_CODES, has_code } from "../client/error_codes";
import type { Chapter } from "../client/records";
import { TidyRun, type TidyWorker } from "../tidy/tidy_run";
import type { TidyMode, TidyResult } from "../tidy/tidy_types";
import type { CleanupError } from "./cleanup_texts";
import type { ApplyTidy, FolderTidy, TidyEditor } from "./tidy_editor";
import { run_preview, start_number } from "./tidy_preview";
import { Notifier } from "../ui/notifier";

export type Scope = "doc" | "folder";

export interface CleanupState {
  mode: TidyMode | null;
  startText: string;
  scope: Scope;
  error: CleanupError | null;
  result: TidyResult | null;
  plan: Chapter[] | null;
  sampleRel: string;
  applying: boolean;
}

export interface CleanupDeps {
  apply: ApplyTidy;
  folder: FolderTidy;
  call: CallCommand;
  start_worker: () => TidyWorker;
}

const INITIAL: CleanupState = {
  mode: null,
  startText: "1",
  scope: "doc",
  error: null,
  result: null,
  plan: null,
  sampleRel: "",
  applying: false,
};

export class CleanupModel extends Notifier {
  state: CleanupState = INITIAL;
  editor: TidyEditor | null = null;
  private en = false;
  private refreshes = 0;
  /** What the last run was started for; a run starts whenever this changes. */
  private runKey = "";
  private ticket = 0;
  private worker: TidyRun | null = null;
  private previewed: Text | null = null;
  private lastEditor: TidyEditor | null = null;
  private disposed = false;

  constructor(private readonly deps: CleanupDeps) {
    super();
  }

  get folderRenumber(): boolean {
    return this.state.mode === "renumber" && this.state.scope === "folder";
  }

  private update(fields: Partial<CleanupState>): void {
    this.state = { ...this.state, ...fields };
    this.notify();
  }

  /** Changes of the language or of the editor object, from the host. */
  connect(en: boolean, editor: TidyEditor | null): void {
    this.en = en;
    this.editor = editor;
    this.follow();
  }

  /** Pressing a mode button, the chosen one too, runs its preview again. */
  choose = (mode: TidyMode): void => {
    this.refreshes++;
    this.update({ result: null, mode });
    this.follow();
  };

  set_scope = (scope: Scope): void => {
    this.update({ result: null, scope });
    this.follow();
  };

  set_start = (startText: string): void => {
    this.update({ result: null, startText });
    this.follow();
  };

  refresh = (): void => {
    this.refreshes++;
    this.follow();
  };

  cancel = (): void => {
    this.update({ mode: null });
    this.follow();
  };

  /** The section goes away: its run ends at once. */
  dispose(): void {
    this.disposed = true;
    this.ticket++;
    this.end_worker();
  }

  private follow(): void {
    const { mode, startText } = this.state;
    const key = JSON.stringify([mode, startText, this.refreshes, this.en, this.folderRenumber]);
    if (this.disposed || (key === this.runKey && this.editor === this.lastEditor)) return;
    this.runKey = key;
    this.lastEditor = this.editor;
    void this.preview();
  }

  private end_worker(): void {
    this.worker?.end();
    this.worker = null;
  }

  private async preview(): Promise<void> {
    const ticket = ++this.ticket;
    this.end_worker();
    this.previewed = null;
    this.update({ result: null, error: null });
    const { mode } = this.state;
    const editor = this.editor;
    if (!mode || !editor) return;
    const start = start_number(mode, this.state.startText);
    if (start === null) return this.update({ error: "start" });
    this.previewed = editor.view.state.doc;
    const worker = new TidyRun(this.deps.start_worker);
    this.worker = worker;
    this.update({ plan: null, sampleRel: "" });
    const current = () => ticket === this.ticket;
    try {
      const outcome = await run_preview(
        { mode, start, folder: this.folderRenumber },
        {
          editor,
          run: worker,
          members: () => this.deps.folder.members(),
          read: (at) => read_document_bytes(at, "tidy_read", this.deps.call),
          current,
        },
      );
      if (outcome && current()) this.update({ result: outcome.result, plan: outcome.plan, sampleRel: outcome.sampleRel });
    } catch {
      if (current()) this.update({ error: "preview" });
    } finally {
      if (current()) this.end_worker();
    }
  }

  /** "Apply": the folder plan through the library queue, or the open text's edits into the editor. */
  apply = async (): Promise<void> => {
    const { result, plan } = this.state;
    const editor = this.editor;
    const previewed = this.previewed;
    if (!result || !editor || !previewed) return;
    if (this.folderRenumber && plan) {
      this.update({ applying: true });
      try {
        await this.deps.folder.apply(editor, previewed, plan);
        this.update({ applying: false });
        this.cancel();
      } catch (failure) {
        const recovery = has_code(failure_text(failure), ERROR_CODES.RECOVERY_REQUIRED);
        this.update({ applying: false, result: null, error: recovery ? "recovery" : "folder" });
      }
      return;
    }
    if (this.deps.apply(editor, previewed, result)) this.cancel();
    else this.update({ result: null, error: "changed" });
  };
}
