// The statistics worker's message handling, apart from the worker global so it can be driven in tests.
import type { Edit, Metrics } from "../client/records";
import { AnalysisModel, OUT_OF_RANGE } from "./analysis_model";

export type AnalysisMessage = { type: "open"; seq: number; text: string } | { type: "edit"; seq: number; edits: Edit[] };
export interface AnalysisAnswer {
  seq: number;
  value: Metrics;
}

const ANSWER_DELAY_MS = 18;

/**
 * Handles messages in arrival order and answers at most once per 18 ms with
 * the state after every message handled so far. A failing edit throws out of
 * the handler (the page sees the worker's error event) and records nothing.
 */
export function analysis_handler(post: (answer: AnalysisAnswer) => void): (message: AnalysisMessage) => void {
  let model: AnalysisModel | null = null;
  let handled = 0;
  let answer_pending = false;
  const answer = () => {
    answer_pending = false;
    if (model) post({ seq: handled, value: model.result() });
  };
  return (message) => {
    if (message.type === "open") model = AnalysisModel.of(message.text);
    else if (model) model.apply(message.edits);
    else throw new Error(OUT_OF_RANGE);
    handled = message.seq;
    if (answer_pending) return;
    answer_pending = true;
    setTimeout(answer, ANSWER_DELAY_MS);
  };
}
