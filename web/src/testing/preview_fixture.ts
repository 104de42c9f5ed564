// A fake editor object and a fake native layout for the preview's tests.
import type { PageLine, PreparedPreview, Styles } from "../client/records";
import { FakeCommands } from "./fake_commands";
import { MemoryStore } from "./memory_store";
import type { PreviewEditor } from "../wordview/preview_editor";
import { type PageStyle, WordPreviewModel } from "../wordview/preview_model";
import type { TextRange } from "../wordview/word_records";

export const STYLE: PageStyle = { size: 19, leading: 1.85, gap: 0, width: 720, indent: 0, align: "left" };
export const PAGE_UNITS = 100;

export class FakePreviewEditor implements PreviewEditor {
  readonly at = { root: "managed", rel: "book.md" };
  revision = "rev-1";
  readonly typeListeners = new Set<() => void>();
  flushes = 0;
  flush_failure: string | null = null;
  main: TextRange = { anchor: 0, head: 0 };
  bands: Styles = {};

  async flush(): Promise<void> {
    this.flushes += 1;
    if (this.flush_failure) throw new Error(this.flush_failure);
  }
  selection(): TextRange {
    return this.main;
  }
  select(range: TextRange): void {
    this.main = range;
  }
  styles(): Styles {
    return this.bands;
  }
  set_bands(bands: Styles): void {
    this.bands = bands;
    for (const listener of [...this.typeListeners]) listener();
  }
}

/** A layout of `count` pages, page k starting at k × 100 with two lines. */
export function layout_of(count: number): PreparedPreview {
  return {
    flow: Array.from({ length: count + 1 }, (_, page) => page * 1000),
    geometry: { width: 11906 / 15, height: 16838 / 15, marginX: 96, marginY: 64, sizes: [19, 26.67, 22.67, 21.67, 20.67, 19.67, 19, 35.33] },
    starts: Array.from({ length: count }, (_, page) => page * PAGE_UNITS),
  };
}

function line(from: number, top: number): PageLine {
  return { layout: { height: 35, margin: 36, indent: 0, align: null }, text: "第一行的文字", from, top, level: 0, first: true, last: true, rule: false, runs: [] };
}

export function pages_of(count: number) {
  return (args: Record<string, unknown>): PageLine[][] => {
    const first = args.first as number;
    const end = Math.min(count, first + Math.min(16, args.count as number));
    const pages: PageLine[][] = [];
    for (let page = first; page < end; page++) pages.push([line(page * PAGE_UNITS, 64), line(page * PAGE_UNITS + 50, 500)]);
    return pages;
  };
}

/** A preview of `count` pages over a fake editor; `opened` false leaves opening to the view. */
export function open_preview(count = 40, caret = 0, opened = true) {
  const commands = new FakeCommands()
    .on("prepare_word", () => layout_of(count))
    .on("word_pages", pages_of(count))
    .on("release_word", () => null);
  const editor = new FakePreviewEditor();
  editor.main = { anchor: caret, head: caret };
  const store = new MemoryStore();
  const edits: number[] = [];
  let tokens = 0;
  let mapped: TextRange | null = null;
  const model = new WordPreviewModel(
    { editor, call: commands.call, store, new_token: () => `token-${++tokens}`, edit_at: (position) => edits.push(position) },
    STYLE,
  );
  model.set_stage(1000, 800);
  const select_in_sheets = (range: TextRange | null) => {
    mapped = range;
    model.take_selection();
  };
  if (opened) model.open({ mapped: () => mapped });
  return { model, commands, editor, store, edits, select_in_sheets };
}
