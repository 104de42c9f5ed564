// Collects the edits of one tidy run and the preview sample of the first one.
import type { TidyEdit, TidySample } from "./tidy_types";

const SAMPLE_CONTEXT = 14;
const SAMPLE_REPLACED = 30;

export class EditRecorder {
  readonly edits: TidyEdit[] = [];
  sample: TidySample | null = null;

  constructor(private readonly source: string) {}

  /** Records replacing [from, to) by `insert` unless the text already reads so. */
  replace(from: number, to: number, insert: string): void {
    if (to - from === insert.length && this.source.startsWith(insert, from)) return;
    this.edits.push({ from, to, insert });
    if (this.sample === null) this.sample = this.sample_of(from, to, insert);
  }

  private sample_of(from: number, to: number, insert: string): TidySample {
    const source = this.source;
    const line_start = source.lastIndexOf("\n", from - 1) + 1;
    const break_at = source.indexOf("\n", from);
    const line_end = break_at < 0 ? source.length : break_at;
    const lead = source.slice(Math.max(line_start, from - SAMPLE_CONTEXT), from);
    const tail = to > line_end ? "" : source.slice(to, Math.min(line_end, to + SAMPLE_CONTEXT));
    return {
      line: line_number(source, from),
      before: lead + source.slice(from, Math.min(to, from + SAMPLE_REPLACED)) + tail,
      after: lead + insert + tail,
    };
  }
}

function line_number(source: string, at: number): number {
  let line = 1;
  for (let i = source.indexOf("\n"); i >= 0 && i < at; i = source.indexOf("\n", i + 1)) line++;
  return line;
}
