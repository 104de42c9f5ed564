import type { TidyWorker } from "../tidy/tidy_run";
import { tidy_text } from "../tidy/tidy_text";
import type { TidyRequest, TidyResult } from "../tidy/tidy_types";

/**
 * The tidy worker run in this process: answers each request on a later task,
 * a throw as an error event. It keeps answering after `terminate`, as a
 * message already under way would, so callers must drop late answers.
 */
export class InProcessTidyWorker implements TidyWorker {
  readonly requests: TidyRequest[] = [];
  terminated = false;
  onmessage: ((event: MessageEvent<TidyResult>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;

  postMessage(request: TidyRequest): void {
    this.requests.push(request);
    setTimeout(() => {
      let result: TidyResult;
      try {
        result = tidy_text(request.source, request.mode, request.start);
      } catch (error) {
        this.onerror?.({ message: `Uncaught Error: ${(error as Error).message}` } as ErrorEvent);
        return;
      }
      this.onmessage?.({ data: result } as MessageEvent<TidyResult>);
    }, 0);
  }

  terminate(): void {
    this.terminated = true;
  }
}
