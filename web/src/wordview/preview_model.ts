// The Word preview's state and flows: preparing a layout under a fresh token
// (quick changes merged by a short pause), fetching the batch of pages around
// the reading page, paging and zooming, targets, and the way back from a
// selection or a double click in the sheets to the manuscript.
import { type CallCommand, failure_text } from "../client/commands";
import { ERROR_CODES, has_code } from "../client/error_codes";
import type { Prefs } from "../client/prefs";
import type { Item, PageLine, PreparedPreview, Styles } from "../client/records";
import type { KeyStore } from "../client/storage";
import type { PreviewEditor } from "./preview_editor";
import { A4, type Sheets, batch_of, page_at, scale_of, sheets_of, typed_page, zoom_step } from "./sheet_math";
import { read_word_display, read_word_zoom, write_word_display, write_word_zoom } from "./word_prefs";
import type { Display, TextRange, ZoomSetting } from "./word_records";
import { Notifier } from "../ui/notifier";

export const PREPARE_DELAY_MS = 100;
const LAYOUT_FIELDS = ["size", "leading", "gap", "width", "indent"] as const;

export type PageStyle = Pick<Prefs, "size" | "leading" | "gap" | "width" | "indent" | "align">;
export interface Target {
  at: Item;
  from: number;
}

export interface PreviewHost {
  editor: PreviewEditor;
  call: CallCommand;
  store: KeyStore | null;
  new_token: () => string;
  /** Leaves the preview for the editor with the caret at a manuscript position. */
  edit_at: (position: number) => void;
}

/** The page's side of the sheets: the document selection mapped into the manuscript, when both ends map. */
export interface PageSelection {
  mapped(): TextRange | null;
}

interface Prepared {
  answer: PreparedPreview;
  token: string;
  revision: string;
}

interface Batch {
  token: string;
  first: number;
  pages: PageLine[][];
}

interface Run {
  token: string;
  timer: ReturnType<typeof setTimeout> | undefined;
  sent: boolean;
  live: boolean;
}

export class WordPreviewModel extends Notifier {
  stage = { width: 1, height: 1 };
  prepared: Prepared | null = null;
  pages: Batch | null = null;
  current = 0;
  field = "1";
  busy = true;
  error = "";
  retries = 0;
  zoom: ZoomSetting;
  display: Display;
  reading: { offset: number; page: number };
  style: PageStyle;

  private styles: Styles;
  private lastRange: TextRange | null = null;
  private target: Target | null = null;
  private handledTarget: Target | null = null;
  private run: Run | null = null;
  private batchKey = "";
  private batchTicket = 0;
  private scrollKey = "";
  private pendingScroll: number | null = null;
  private selectionSource: PageSelection | null = null;
  /** The writer has typed in the page field since the last go: the field shows that, not the reading page. */
  private fieldTyped = false;
  private readonly on_type = () => this.follow_styles();

  constructor(
    private readonly host: PreviewHost,
    style: PageStyle,
  ) {
    super();
    this.style = { ...style };
    this.zoom = read_word_zoom(host.store);
    this.display = read_word_display(host.store);
    this.reading = { offset: host.editor.selection().head, page: 0 };
    this.styles = host.editor.styles();
  }

  /** Starts following the editor and prepares the first layout. */
  open(selection: PageSelection | null): void {
    this.selectionSource = selection;
    this.host.editor.typeListeners.add(this.on_type);
    this.prepare();
  }

  /** Cancels the pending pause and releases the last token sent. */
  close(): void {
    this.host.editor.typeListeners.delete(this.on_type);
    this.end_run();
  }

  get paper(): { width: number; height: number } {
    const geometry = this.prepared?.answer.geometry;
    return geometry ? { width: geometry.width, height: geometry.height } : A4;
  }

  get sheets(): Sheets {
    const scale = scale_of(this.zoom, this.stage, this.paper);
    const answer = this.prepared?.answer;
    return sheets_of(this.display, scale, this.paper, answer?.flow ?? null, answer ? answer.starts.length : 1);
  }

  /** The current page, within the pages there are. */
  get page(): number {
    return Math.min(this.current, this.sheets.count - 1);
  }

  get ready(): boolean {
    return this.prepared !== null && this.pages?.token === this.prepared.token;
  }

  /** Whether a point in the sheets still means the same place in the editor's text. */
  get usable(): boolean {
    return this.ready && !this.busy && this.error === "" && this.prepared?.revision === this.host.editor.revision;
  }

  /** The scroll offset the stage is to take after this drawing, once. */
  take_scroll(): number | null {
    const offset = this.pendingScroll;
    this.pendingScroll = null;
    return offset;
  }

  set_style(style: PageStyle): void {
    const relaid = LAYOUT_FIELDS.some((field) => style[field] !== this.style[field]);
    const realigned = style.align !== this.style.align;
    this.style = { ...style };
    if (relaid) this.prepare();
    else if (realigned) this.changed();
  }

  set_target(target: Target | null): void {
    if (target === this.target) return;
    this.target = target;
    this.changed();
  }

  set_stage(width: number, height: number): void {
    if (width === this.stage.width && height === this.stage.height) return;
    this.stage = { width, height };
    this.changed();
  }

  retry = (): void => {
    this.retries += 1;
    this.prepare();
  };

  set_display = (display: Display): void => {
    write_word_display(display, this.host.store);
    this.display = display;
    this.changed();
  };

  set_zoom = (zoom: ZoomSetting): void => {
    write_word_zoom(zoom, this.host.store);
    this.zoom = zoom;
    this.changed();
  };

  step_zoom = (direction: -1 | 1): void => this.set_zoom(zoom_step(this.sheets.scale, direction));

  go_to_page = (page: number): void => {
    this.fieldTyped = false;
    this.move_to(page);
    this.changed();
  };

  type_field = (text: string): void => {
    this.field = text;
    this.fieldTyped = true;
    this.changed();
  };

  commit_field = (): void => this.go_to_page(typed_page(this.field) ?? Number.NaN);

  /** The stage scrolled to `offset`: the page at its top becomes the reading page. */
  on_scroll(offset: number): void {
    if (!this.prepared) return;
    const page = this.sheets.page_at_offset(offset + 1);
    if (page === this.reading.page) return;
    this.reading = { page, offset: this.prepared.answer.starts[page] };
    this.current = page;
    this.show_page_number(page);
    this.changed();
  }

  // ---- Preparing

  private prepare(): void {
    this.end_run();
    const run: Run = { token: this.host.new_token(), timer: undefined, sent: false, live: true };
    this.run = run;
    this.busy = true;
    this.error = "";
    run.timer = setTimeout(() => void this.send(run), PREPARE_DELAY_MS);
    this.changed();
  }

  private end_run(): void {
    const run = this.run;
    if (!run) return;
    this.run = null;
    run.live = false;
    clearTimeout(run.timer);
    if (run.sent) this.host.call("release_word", { token: run.token }).catch(() => undefined);
  }

  private async send(run: Run): Promise<void> {
    const { editor } = this.host;
    try {
      await editor.flush();
    } catch (failure) {
      if (run.live) this.fail(failure_text(failure));
      return;
    }
    if (!run.live) return;
    run.sent = true;
    const revision = editor.revision;
    const style = Object.fromEntries(LAYOUT_FIELDS.map((field) => [field, this.style[field]]));
    try {
      const answer = await this.host.call("prepare_word", { at: editor.at, revision, token: run.token, style });
      if (!run.live) return;
      const page = page_at(answer.starts, this.reading.offset);
      this.current = page;
      this.reading = { ...this.reading, page };
      this.show_page_number(page);
      this.prepared = { answer, token: run.token, revision };
      this.changed();
    } catch (failure) {
      if (run.live) this.fail(failure_text(failure));
    }
  }

  private fail(text: string): void {
    this.error = text;
    this.busy = false;
    this.changed();
  }

  private follow_styles(): void {
    const styles = this.host.editor.styles();
    if (styles === this.styles) return;
    this.styles = styles;
    this.prepare();
  }

  // ---- Following the state after every change

  private changed(): void {
    // A target may move to another page, whose batch is then asked for.
    this.follow_scroll();
    this.follow_target();
    this.follow_batch();
    this.notify();
  }

  /** Asks for the batch around the reading page whenever the preparation or the batch range changes. */
  private follow_batch(): void {
    const prepared = this.prepared;
    // While a newer preparation is under way, the old token may already be released.
    if (!prepared || this.run?.token !== prepared.token || this.error !== "") return;
    const { first, size } = batch_of(this.sheets, this.page, this.stage.height);
    const key = `${prepared.token} ${first} ${size}`;
    if (key === this.batchKey) return;
    this.batchKey = key;
    const ticket = ++this.batchTicket;
    const { token } = prepared;
    this.host.call("word_pages", { token, first, count: size }).then(
      (pages) => {
        if (ticket !== this.batchTicket || this.run?.token !== token) return;
        this.pages = { token, first, pages };
        this.busy = false;
        this.changed();
      },
      (failure) => {
        const text = failure_text(failure);
        if (ticket !== this.batchTicket || this.run?.token !== token || has_code(text, ERROR_CODES.PREVIEW_CANCELLED)) return;
        this.batchKey = "";
        this.fail(text);
      },
    );
  }

  /** After a new preparation, a new scale or another display, the reading page comes back to the top. */
  private follow_scroll(): void {
    if (!this.prepared) return;
    const sheets = this.sheets;
    const key = `${this.prepared.token} ${sheets.scale} ${this.display}`;
    if (key === this.scrollKey) return;
    this.scrollKey = key;
    this.pendingScroll = sheets.top(this.reading.page);
  }

  private follow_target(): void {
    const target = this.target;
    const prepared = this.prepared;
    if (!target || target === this.handledTarget || !prepared || !this.ready) return;
    const page = page_at(prepared.answer.starts, target.from);
    if (page !== this.page) {
      this.move_to(page);
      return;
    }
    const lines = this.pages?.pages[page - (this.pages?.first ?? 0)];
    if (!lines) return;
    const line = lines.find((candidate) => candidate.from >= target.from) ?? lines[lines.length - 1];
    this.handledTarget = target;
    if (!line) return;
    const sheets = this.sheets;
    const shift = this.display === "continuous" ? prepared.answer.geometry.marginY : 0;
    this.pendingScroll = Math.max(0, sheets.top(page) + (line.top - shift) * sheets.scale);
    this.lastRange = { anchor: line.from, head: line.from };
  }

  private move_to(page: number): void {
    const prepared = this.prepared;
    if (!prepared || !Number.isFinite(page)) {
      this.show_page_number(this.page);
      return;
    }
    const last = prepared.answer.starts.length - 1;
    const chosen = Math.min(last, Math.max(0, Math.floor(page)));
    this.reading = { page: chosen, offset: prepared.answer.starts[chosen] };
    this.current = chosen;
    this.show_page_number(chosen);
    this.pendingScroll = this.sheets.top(chosen);
  }

  // A new layout answered or a scroll leaves a page number being typed as it is: Enter or leaving the field goes there.
  private show_page_number(page: number): void {
    if (!this.fieldTyped) this.field = String(page + 1);
  }

  // ---- Back into the editor

  /** The document selection changed: when it lies in the sheets, it becomes the editor's selection. */
  take_selection = (): void => {
    const range = this.selectionSource?.mapped() ?? null;
    if (!range || !this.usable) return;
    this.lastRange = range;
    const main = this.host.editor.selection();
    if (main.anchor !== range.anchor || main.head !== range.head) this.host.editor.select(range);
  };

  /** A pointer release in the stage outside every line, with no selection of its own there. */
  release_outside = (): void => {
    if (!this.usable) return;
    const { editor } = this.host;
    const { anchor, head } = editor.selection();
    this.lastRange = { anchor: head, head };
    if (anchor !== head) editor.select({ anchor: head, head });
  };

  /** Forgets the mapped range when the selection listener is registered anew. */
  forget_range(): void {
    this.lastRange = null;
  }

  /** The manuscript range the preview stands for, or null while it cannot say. */
  range_reader = (): TextRange | null => {
    const prepared = this.prepared;
    if (!prepared || !this.usable) return null;
    this.take_selection();
    if (this.lastRange) return this.lastRange;
    const { starts } = prepared.answer;
    const main = this.host.editor.selection();
    if (page_at(starts, main.head) === this.page) return main;
    const start = starts[this.page];
    return { anchor: start, head: start };
  };

  edit_here = (): void => {
    const range = this.range_reader();
    if (range) this.host.edit_at(range.anchor);
  };

  /** A double click on a line, at a manuscript position. */
  edit_line = (position: number): void => {
    if (this.usable) this.host.edit_at(position);
  };
}
