import type { AnalysisAnswer, AnalysisMessage } from "../analysis/analysis_session";
import type { Metrics } from "../client/records";
import type { AnalysisWorker } from "../editor/manuscript_editor";

/** Stands in for the statistics worker: keeps the messages, answers when told. */
export class FakeWorker implements AnalysisWorker {
  readonly messages: AnalysisMessage[] = [];
  terminated = false;
  onmessage: ((event: MessageEvent<AnalysisAnswer>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;

  postMessage(message: AnalysisMessage): void {
    this.messages.push(structuredClone(message));
  }

  terminate(): void {
    this.terminated = true;
  }

  answer(seq: number, value: Metrics): void {
    this.onmessage?.({ data: { seq, value } } as MessageEvent<AnalysisAnswer>);
  }

  /** Answers for the last message received. */
  answer_latest(value: Metrics): void {
    this.answer(this.messages[this.messages.length - 1].seq, value);
  }

  fail(): void {
    this.onerror?.({} as ErrorEvent);
  }
}
