import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type AnalysisAnswer, analysis_handler } from "./analysis_session";

describe("analysis worker messages", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("answers once for messages within 18 ms, with the last seq", () => {
    const answers: AnalysisAnswer[] = [];
    const handle = analysis_handler((answer) => answers.push(answer));
    handle({ type: "open", seq: 0, text: "ab" });
    vi.advanceTimersByTime(5);
    handle({ type: "edit", seq: 1, edits: [{ from: 2, to: 2, text: " cd" }] });
    handle({ type: "edit", seq: 2, edits: [{ from: 0, to: 0, text: "# " }] });
    vi.advanceTimersByTime(12);
    expect(answers).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(answers).toEqual([{ seq: 2, value: { words: 2, characters: 7, lines: 1, headings: [{ from: 0, line: 1, level: 1, title: "ab cd" }] } }]);
    handle({ type: "edit", seq: 3, edits: [{ from: 0, to: 2, text: "" }] });
    vi.advanceTimersByTime(18);
    expect(answers.map((a) => a.seq)).toEqual([2, 3]);
  });

  it("throws and records nothing for an edit out of range or before any open message", () => {
    const answers: AnalysisAnswer[] = [];
    const handle = analysis_handler((answer) => answers.push(answer));
    expect(() => handle({ type: "edit", seq: 1, edits: [] })).toThrow("编辑位置超出当前版本");
    handle({ type: "open", seq: 0, text: "ab" });
    expect(() => handle({ type: "edit", seq: 1, edits: [{ from: 5, to: 5, text: "x" }] })).toThrow("编辑位置超出当前版本");
    vi.advanceTimersByTime(18);
    expect(answers.map((a) => a.seq)).toEqual([0]);
  });
});
