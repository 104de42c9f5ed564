import type { Heading, Metrics } from "../client/records";
import type { EditorOptions } from "../editor/manuscript_editor";
import type { EditorSession } from "../library/editor_session";
import type { HistoryStep } from "../shell/composition_undo";
import type { HeldPress } from "../shell/input_hold";

/**
 * The text area of a fake editor: in a page test's real host, an editable
 * element there (the test page lacks `isContentEditable`, so it is given
 * one); elsewhere a stand-in that a press can name.
 */
function text_area_in(host: unknown, editor: FakeEditor): Element {
  if (typeof Element === "undefined" || !(host instanceof Element)) return { editor } as unknown as Element;
  const area = host.ownerDocument.createElement("div");
  area.className = "fake-text";
  area.tabIndex = 0;
  area.setAttribute("contenteditable", "true");
  Object.defineProperty(area, "isContentEditable", { get: () => area.getAttribute("contenteditable") === "true" });
  host.append(area);
  return area;
}

/** Stands in for the editor object: records what it is asked to do; a flush fails while `flush_failure` is set. */
export class FakeEditor implements EditorSession {
  readonly log: unknown[][] = [];
  dirty = false;
  save_failed = false;
  frozen = false;
  focused = false;
  flush_failure: string | null = null;
  revision: string;
  headings: Heading[] = [];
  title_source = "";
  /** Where the caret is: a click moves it. */
  caret_at = 7;
  /** The element of its text area, which a press lands in. */
  readonly text_area: Element;
  constructor(readonly options: EditorOptions) {
    this.revision = options.revision;
    this.text_area = text_area_in(options.host, this);
  }
  get at() {
    return this.options.at;
  }
  get titleLine() {
    return this.options.typesetting.titleLine;
  }
  get isDirty() {
    return this.dirty;
  }
  get saveFailed() {
    return this.save_failed;
  }
  async flush() {
    this.log.push(["flush"]);
    if (this.flush_failure) throw new Error(this.flush_failure);
    this.dirty = false;
  }
  async analysis(): Promise<Metrics> {
    this.log.push(["analysis"]);
    return { words: 0, characters: 0, lines: 1, headings: this.headings };
  }
  freeze(on: boolean) {
    this.frozen = on;
    this.log.push(["freeze", on]);
    this.text_area.setAttribute?.("contenteditable", String(!on));
  }
  async composition_over(patience_ms: number) {
    this.log.push(["composition_over", patience_ms]);
  }
  preview(on: boolean) {
    this.log.push(["preview", on]);
  }
  persistPosition() {
    this.log.push(["persistPosition"]);
  }
  destroy() {
    this.log.push(["destroy"]);
  }
  caret() {
    return this.caret_at;
  }
  jump(position: number) {
    this.log.push(["jump", position]);
  }
  text() {
    return "未保存的正文";
  }
  titleSource() {
    return this.title_source;
  }
  focus() {
    this.log.push(["focus"]);
    if (typeof HTMLElement !== "undefined" && this.text_area instanceof HTMLElement) this.text_area.focus();
  }
  hasFocus() {
    return this.focused;
  }
  measure() {
    this.log.push(["measure"]);
  }
  owns(element: Element) {
    return element === this.text_area;
  }
  /** Typing while frozen does nothing, as in the editor. */
  type(text: string) {
    if (this.frozen) return;
    this.log.push(["type", text]);
    this.dirty = true;
  }
  press(key: HeldPress) {
    if (this.frozen) return;
    this.log.push(["press", key.key]);
    this.dirty = true;
  }
  mark(text: string) {
    this.log.push(["mark", text]);
  }
  history(step: HistoryStep) {
    this.log.push([step]);
  }
  label(text: string) {
    this.log.push(["label", text]);
  }
}
