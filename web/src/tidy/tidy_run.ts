// The page's side of the tidy worker: one worker per preview run, its answers
// handed back in request order, and an end that takes effect at once.
import type { TidyRequest, TidyResult } from "./tidy_types";

export interface TidyWorker {
  postMessage(request: TidyRequest): void;
  terminate(): void;
  onmessage: ((event: MessageEvent<TidyResult>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
}

export function start_tidy_worker(): TidyWorker {
  return new Worker(new URL("./tidy.worker.ts", import.meta.url), { type: "module" });
}

interface Waiting {
  resolve: (result: TidyResult) => void;
  reject: (error: Error) => void;
}

/** The worker of one preview run. */
export class TidyRun {
  private readonly worker: TidyWorker;
  private waiting: Waiting[] = [];

  constructor(start_worker: () => TidyWorker = start_tidy_worker) {
    this.worker = start_worker();
    // The worker answers every request in turn, with a message or an error event.
    this.worker.onmessage = (event) => this.waiting.shift()?.resolve(event.data);
    this.worker.onerror = (event) => this.waiting.shift()?.reject(new Error(event.message || "the tidy worker failed"));
  }

  /**
   * Settles with the worker's answer to this request, or fails on its error
   * event. Once the run is ended it never settles, so a superseded run cannot
   * act on a late answer.
   */
  tidy(request: TidyRequest): Promise<TidyResult> {
    return new Promise((resolve, reject) => {
      if (this.worker.onmessage === null) return;
      this.waiting.push({ resolve, reject });
      this.worker.postMessage(request);
    });
  }

  /** Stops the worker at once; pending and later requests are dropped. */
  end(): void {
    this.worker.onmessage = null;
    this.worker.onerror = null;
    this.waiting = [];
    this.worker.terminate();
  }
}
