// The editor object of the open document as the controller and the
// application root see it, and how input held during a switch goes into it.
import type { Item, Metrics } from "../client/records";
import type { HistoryStep } from "../shell/composition_undo";
import type { HeldInput, HeldPress } from "../shell/input_hold";

/** What the controller and the application root use of the editor object of the open document. */
export interface EditorSession {
  readonly at: Item;
  /** The revision of the text last saved. */
  readonly revision: string;
  readonly isDirty: boolean;
  /** The last save failed and none has succeeded since. */
  readonly saveFailed: boolean;
  readonly frozen: boolean;
  /** The document's first line is a title line, as its stored typesetting says. */
  readonly titleLine: boolean;
  flush(): Promise<void>;
  /** The statistics and headings of the current text, once the worker has counted it. */
  analysis(): Promise<Metrics>;
  freeze(on: boolean): void;
  /** Settles once no input-method composition is open in the editor, or after `patience_ms` however it stands. */
  composition_over(patience_ms: number): Promise<void>;
  preview(on: boolean): void;
  persistPosition(): void;
  destroy(): void;
  caret(): number;
  text(): string;
  /** The first line that is not blank: the tree's title of the document comes from it. */
  titleSource(): string;
  focus(): void;
  hasFocus(): boolean;
  measure(): void;
  /** Puts the caret at a position, shows it and focuses the editor. */
  jump(position: number): void;
  /** Whether `element` is part of the editor's text area. */
  owns(element: Element): boolean;
  /** The element of its text area, where what is typed shows. */
  readonly text_area: Element;
  /** Inserts `text` at the caret as if typed; nothing while read-only. */
  type(text: string): void;
  /** Runs a key through the editor's own key bindings, as if pressed; nothing while read-only. */
  press(key: HeldPress): void;
  /** Highlights every occurrence of a text; the empty text clears it. */
  mark(text: string): void;
  history(step: HistoryStep): void;
  label(text: string): void;
}

/** Types held input into the editor as it was typed: the text, and each key that edits in its place. */
export function type_held(session: EditorSession, input: readonly HeldInput[]): void {
  for (const entry of input) {
    if (typeof entry === "string") session.type(entry);
    else session.press(entry);
  }
}
