import type { EditorOptions } from "../editor/manuscript_editor";
import type { EditorSession, HistoryStep } from "../library/library_controller";

/** Stands in for the editor object: records what it is asked to do; a flush fails while `flush_failure` is set. */
export class FakeEditor implements EditorSession {
  readonly log: unknown[][] = [];
  dirty = false;
  frozen = false;
  focused = false;
  flush_failure: string | null = null;
  revision: string;
  constructor(readonly options: EditorOptions) {
    this.revision = options.revision;
  }
  get at() {
    return this.options.at;
  }
  get isDirty() {
    return this.dirty;
  }
  async flush() {
    this.log.push(["flush"]);
    if (this.flush_failure) throw new Error(this.flush_failure);
    this.dirty = false;
  }
  freeze(on: boolean) {
    this.frozen = on;
    this.log.push(["freeze", on]);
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
    return 7;
  }
  text() {
    return "未保存的正文";
  }
  focus() {
    this.log.push(["focus"]);
  }
  hasFocus() {
    return this.focused;
  }
  measure() {
    this.log.push(["measure"]);
  }
  history(step: HistoryStep) {
    this.log.push([step]);
  }
  label(text: string) {
    this.log.push(["label", text]);
  }
  jump(position: number) {
    this.log.push(["jump", position]);
  }
}
