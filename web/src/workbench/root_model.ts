// The application root's state and its flows: pages, modes, preferences,
// the native menu's and theme's appearance, and the steps that join a view's
// request to the controller. Two counters order the steps that resume after
// a wait: one raised by every navigation, one by every change of page or mode.
import { type CallCommand, failure_text } from "../client/commands";
import { same_item } from "../client/items";
import { type Prefs, load_prefs } from "../client/prefs";
import type { FolderAction, Item, Outcome } from "../client/records";
import type { HistoryStep } from "../shell/composition_undo";
import { type KeyStore, write_pref } from "../client/storage";
import type { ContextAction, ContextMenuRequest } from "../dialogs/context_menu";
import { type NameDialog, can_confirm, change_of } from "../dialogs/name_dialog";
import type { EditorSession } from "../library/editor_session";
import type { LibraryController } from "../library/library_controller";
import { LIBRARY_ROOT } from "../library/tree_lookup";
import type { TextRange } from "../formatting/format_apply";
import type { Mode } from "../editor/view_modes";
import { type Derived, type MaterialsKind, type PageKind, type RootState, derive, initial_state, is_material_page } from "./root_state";
import type { ViewKind } from "./views";
import type { DetailAction } from "../manuscripts/DetailsPanel";
import { Notifier } from "../ui/notifier";

/** The root's connections to the page, replaced by fakes in tests. */
export interface PageHooks {
  next_frame(step: () => void): void;
  /** The language, theme and interface size on the page's root element. */
  apply_switches(prefs: Prefs): void;
  /** Whether the focus is in a text field, a text area or another editable element. */
  field_has_focus(): boolean;
  /** The page's built-in undo or redo for the focused field, idle while an input method composes in it. */
  field_history(step: HistoryStep): void;
  focus_inspector_toggle(): void;
}

export interface RootDeps {
  controller: LibraryController;
  call: CallCommand;
  store: KeyStore | null;
  page: PageHooks;
  has_view: (kind: ViewKind) => boolean;
}

export class RootModel extends Notifier {
  state: RootState;
  /** Slots that later views fill: the middle column's list host, the outline page's guard before leaving, the search field's focus. */
  contextHost: HTMLElement | null = null;
  leaveGuard: ((step: () => void) => void) | null = null;
  queryFocus: (() => void) | null = null;
  /** Filled by the Word preview: the text range its selection stands for. */
  rangeReader: (() => TextRange | null) | null = null;

  private navigation = 0;
  private modeCounter = 0;
  private exportRunning = false;
  private appearanceTail: Promise<void> = Promise.resolve();
  private appearanceKey = "";
  private previewed: { session: EditorSession | null; mode: Mode } = { session: null, mode: "edit" };
  private folderSeen: Item = LIBRARY_ROOT;

  constructor(private readonly deps: RootDeps) {
    super();
    this.state = initial_state(load_prefs(deps.store));
    deps.controller.setLanguage(this.state.prefs.en);
  }

  get controller(): LibraryController {
    return this.deps.controller;
  }

  /** The command client and the store, for the views the root hands them to. */
  get call(): CallCommand {
    return this.deps.call;
  }

  get store(): KeyStore | null {
    return this.deps.store;
  }

  get derived(): Derived {
    return derive(this.state, this.controller.tree, this.controller.dir);
  }

  /** Whether the view that a page, tab or button opens exists yet. */
  can_open = (kind: ViewKind): boolean => this.deps.has_view(kind);

  /** Follows the controller from now on and sends the first appearance; returns the way to stop. */
  start(): () => void {
    this.settle();
    return this.controller.subscribe(() => this.settle());
  }

  private update(fields: Partial<RootState>): void {
    this.state = { ...this.state, ...fields };
    this.settle();
    this.notify();
  }

  /** Keeps in step what follows the state: the editor's preview, the list filter, the native menu and theme. */
  private settle(): void {
    const session = this.controller.session;
    const { mode } = this.state;
    if (session !== this.previewed.session || mode !== this.previewed.mode) {
      this.previewed = { session, mode };
      session?.preview(mode !== "edit");
    }
    if (!same_item(this.folderSeen, this.controller.dir)) {
      this.folderSeen = this.controller.dir;
      if (this.state.filter !== "") this.update({ filter: "" });
    }
    this.follow_appearance();
  }

  private follow_appearance(): void {
    const { en, dark, focus, uiSize } = this.state.prefs;
    const flags = { en, dark, focus, doc: this.controller.doc !== null, folder: this.derived.currentRoot?.online ?? false };
    const key = JSON.stringify([flags, uiSize]);
    if (key === this.appearanceKey) return;
    this.appearanceKey = key;
    this.deps.page.apply_switches(this.state.prefs);
    // Its own chain, so the native menu always ends in the latest state.
    this.appearanceTail = this.appearanceTail
      .then(() => this.deps.call("appearance", flags))
      .then(
        () => undefined,
        (failure) => this.controller.setError(failure_text(failure)),
      );
  }

  set_prefs = (fields: Partial<Prefs>): void => {
    const prefs = { ...this.state.prefs, ...fields };
    write_pref("prefs", prefs, this.deps.store);
    this.controller.setLanguage(prefs.en);
    this.update({ prefs });
  };

  set_filter = (filter: string): void => this.update({ filter });

  /** The middle head's segments: the list or the details, from now on. */
  show_segment = (details: boolean): void => {
    this.update({ listForced: false });
    this.set_prefs({ details });
  };

  /** A place chosen in the middle head becomes the current folder and brings up its list. */
  choose_scope = (item: Item): void => {
    this.controller.setDirectory(item);
    this.update({ listForced: true });
  };

  /** The details panel's actions; one whose view has not landed does nothing. */
  open_detail_action = (action: DetailAction): void => {
    if (action === "history") return;
    if (action === "export") return this.navigate(this.open_export_dialog);
    if (action === "atlas" || action === "chapter") return this.open_page("atlas", action === "chapter" ? "chapter" : "outline");
    if (action !== "format") return this.open_page(action);
    this.navigate(() => {
      if (this.can_open("inspector")) this.update({ page: null, materials: null, inspector: true });
    });
  };

  /** A heading chosen in the details panel: shown in the Word preview in its mode, else the caret goes there. */
  jump_to_heading = (from: number): void => {
    this.update({ page: null, materials: null });
    const doc = this.controller.doc;
    if (this.state.mode === "word" && doc) return this.update({ wordTarget: { at: doc, from } });
    this.deps.page.next_frame(() => this.controller.session?.jump(from));
  };

  /**
   * Runs a navigation step now or when the registered leave guard lets it.
   * What is typed is held for what the step opens only from the moment it
   * runs: while a guard keeps it back, the fields on screen take typing, and
   * nothing typed into them goes to what the step opens later.
   */
  navigate = (step: () => void): void => {
    this.navigation++;
    const run = () => {
      const held = this.controller.hold_input();
      try {
        step();
      } finally {
        held.end();
      }
    };
    const guard = this.leaveGuard;
    if (guard) guard(run);
    else run();
  };

  open_page = (kind: PageKind | MaterialsKind, atlasStart: RootState["atlasStart"] = "outline"): void => {
    if (!this.can_open(kind)) return;
    this.navigate(() => {
      this.modeCounter++;
      const overlays = { inspector: false, nameDialog: null, contextMenu: null };
      if (is_material_page(kind)) return this.update({ ...overlays, page: null, materials: kind });
      const searching = kind === "find" || kind === "search";
      const again = searching && this.state.page === kind;
      this.update({
        ...overlays,
        materials: null,
        page: kind,
        ...(searching ? { searchFolder: this.controller.dir } : {}),
        ...(kind === "atlas" ? { atlasStart } : {}),
      });
      if (again) this.deps.page.next_frame(() => this.queryFocus?.());
    });
  };

  /** Back to the writing view; does not pass through the leave guard. */
  close_page = (): void => {
    const ticket = ++this.navigation;
    this.update({ page: null, materials: null });
    this.deps.page.next_frame(() => {
      if (ticket !== this.navigation) return;
      const session = this.controller.session;
      session?.measure();
      if (this.state.mode === "edit") this.controller.focus_editor(session);
    });
  };

  toggle_inspector = (): void => {
    if (this.state.inspector) this.close_inspector();
    else this.open_inspector();
  };

  open_inspector = (): void => {
    if (this.can_open("inspector")) this.update({ page: null, materials: null, inspector: true });
  };

  close_inspector = (): void => {
    this.update({ inspector: false });
    this.deps.page.focus_inspector_toggle();
  };

  /** The user chose an item in the tree, the list or a materials view. */
  choose = (item: Item, isFolder: boolean): void =>
    this.navigate(() => {
      this.modeCounter++;
      this.update({ materials: null, page: null, listForced: isFolder });
      this.controller.select(item, isFolder);
      if (!isFolder) this.deps.page.next_frame(() => this.controller.session?.measure());
    });

  set_mode = async (mode: Mode): Promise<void> => {
    if (mode === "word" && !this.can_open("word")) return;
    const ticket = ++this.modeCounter;
    const session = this.controller.session;
    if (!session) return;
    const held = this.controller.hold_input();
    try {
      if (mode !== "edit") await session.flush();
      if (ticket !== this.modeCounter || this.controller.session !== session) return;
      this.update({ materials: null, wordTarget: null, mode });
      if (mode === "edit") this.deps.page.next_frame(() => this.controller.focus_editor());
    } catch (failure) {
      this.controller.setError(failure_text(failure));
    } finally {
      held.end();
    }
  };

  /** Leaves the Word preview for the editor with the caret at `position`. */
  edit_at = (position: number): void => {
    this.modeCounter++;
    const session = this.controller.session;
    const held = this.controller.hold_input();
    this.update({ wordTarget: null, mode: "edit" });
    this.deps.page.next_frame(() => {
      if (this.controller.session === session) session?.jump(position);
    });
    held.end();
  };

  /** The open document's editor object now. */
  session = (): EditorSession | null => this.controller.session;

  mode = (): Mode => this.state.mode;

  /** Runs `step` on the page's next frame. */
  next_frame = (step: () => void): void => this.deps.page.next_frame(step);

  /** Switches to mode "edit" for a change made from a panel. */
  enter_edit = (): void => {
    this.modeCounter++;
    this.update({ mode: "edit" });
  };

  /** Leaves any materials page for the text in mode "edit", for a jump made from a page or pane. */
  show_text = (): void => {
    this.modeCounter++;
    this.update({ materials: null, mode: "edit" });
  };

  new_document = (folder: Item = this.controller.dir): void =>
    this.navigate(() => {
      this.close_page();
      this.modeCounter++;
      this.update({ nameDialog: null, materials: null, mode: "edit", listForced: false });
      void this.controller.mutate({ kind: "newDocument", dir: folder, en: this.state.prefs.en });
    });

  run_pick_folder = (action: FolderAction): Promise<void> =>
    this.controller.queue(async () => {
      const outcome = await this.around_flushes(() => this.deps.call("pick_folder", { action, en: this.state.prefs.en }));
      await this.controller.apply(outcome);
      if (outcome && action === "migrate") {
        this.close_page();
        this.update({ nameDialog: null });
      }
    });

  /** The open manuscript stays editable while the files are read: what is typed goes into it and is saved before the first imported one opens. */
  run_import = (format: string): Promise<void> =>
    this.controller.queue(async () => {
      const dir = this.controller.dir;
      const outcome = await this.around_flushes(() => this.deps.call("import_files", { dir, format, en: this.state.prefs.en }));
      await this.controller.apply_made(outcome);
      if (outcome) this.update({ page: null, materials: null });
    });

  /** A native dialog may run for minutes: what was typed meanwhile is saved too. */
  private async around_flushes(step: () => Promise<Outcome | null>): Promise<Outcome | null> {
    await this.controller.session?.flush();
    const outcome = await step();
    await this.controller.session?.flush();
    return outcome;
  }

  /** Outside the queue, one at a time; a failure shows in the export sheet while it is open. */
  run_export = async (at: Item | null, format: string): Promise<void> => {
    if (!at || this.exportRunning) return;
    this.exportRunning = true;
    this.update({ exportBusy: true, exportMessage: "" });
    const { prefs } = this.state;
    const layout = { size: prefs.size, leading: prefs.leading, gap: prefs.gap, width: prefs.width, indent: prefs.indent, align: prefs.align };
    try {
      await this.controller.session?.flush();
      const written = await this.deps.call("export_text", { at, format, en: prefs.en, layout });
      if (written === true) this.update({ exportDialog: null });
    } catch (failure) {
      if (this.state.exportDialog) this.update({ exportMessage: failure_text(failure) });
      else this.controller.setError(failure_text(failure));
    } finally {
      this.exportRunning = false;
      this.update({ exportBusy: false });
    }
  };

  open_export_dialog = (): void =>
    this.update({ exportMessage: "", exportDialog: { document: this.controller.doc, folder: this.controller.dir } });

  close_export_dialog = (): void => {
    if (!this.exportRunning) this.update({ exportDialog: null });
  };

  open_name_dialog = (dialog: NameDialog): void => this.update({ nameDialog: dialog, contextMenu: null });

  edit_name_dialog = (fields: Partial<Pick<NameDialog, "text" | "placement">>): void => {
    if (this.state.nameDialog) this.update({ nameDialog: { ...this.state.nameDialog, ...fields } });
  };

  close_name_dialog = (): void => this.update({ nameDialog: null });

  /** Closes the dialog, then makes its one change, or re-reads the open document from disk. */
  submit_name_dialog = (): void => {
    const dialog = this.state.nameDialog;
    if (!dialog || !can_confirm(dialog)) return;
    this.update({ nameDialog: null });
    const change = change_of(dialog);
    if (change) {
      void this.controller.mutate(change);
      return;
    }
    void this.controller.queue_switch(async () => {
      await this.controller.open(dialog.at, { flush: false, reuse: false, discard: true, own: true });
      this.controller.setError("");
    });
  };

  /** The folder proposed by the menu's New Folder: beside the library when the library root is current. */
  new_folder_here = (): void => {
    const at = this.controller.dir;
    this.open_name_dialog({ kind: "folder", at, text: "", placement: same_item(at, LIBRARY_ROOT) ? "peer" : "inside" });
  };

  open_context_menu = (request: ContextMenuRequest): void => this.update({ contextMenu: request });

  close_context_menu = (): void => {
    if (this.state.contextMenu) this.update({ contextMenu: null });
  };

  run_context_action = (action: ContextAction): void => {
    this.close_context_menu();
    if (action.kind === "new") this.new_document(action.dir);
    else this.open_name_dialog(action.dialog);
  };

  /**
   * Undo and redo, from the window's menu: the editor's own history, or the
   * focused field's. A switch under way ignores them: what they would undo
   * or redo is being left.
   */
  history = (step: HistoryStep): void => {
    if (this.controller.input_held) return;
    const session = this.controller.session;
    if (session?.hasFocus()) {
      if (this.derived.writingView && this.state.mode === "edit" && !session.frozen) session.history(step);
    } else if (this.deps.page.field_has_focus()) this.deps.page.field_history(step);
  };

  set_leave_guard = (guard: ((step: () => void) => void) | null): void => {
    this.leaveGuard = guard;
  };

  window_action = (action: string): void =>
    void this.deps.call("window_action", { action }).catch((failure) => this.controller.setError(failure_text(failure)));

  /**
   * Ctrl or Cmd with S saves now; Escape closes the context menu and goes no
   * further: the panel or page behind it stays. Whether the key was taken.
   */
  on_key = (event: { key: string; ctrlKey: boolean; metaKey: boolean }): boolean => {
    if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "s") {
      void this.controller.queue(async () => this.controller.session?.flush());
      return true;
    }
    if (event.key !== "Escape" || !this.state.contextMenu) return false;
    this.close_context_menu();
    return true;
  };
}
