// The tidy worker: one answer per request, no state kept between requests.
// A throw (a bad start number) reaches the page as the worker's error event.
import { tidy_text } from "./tidy_text";
import type { TidyRequest, TidyResult } from "./tidy_types";

interface WorkerScope {
  postMessage(result: TidyResult): void;
  onmessage: ((event: MessageEvent<TidyRequest>) => void) | null;
}

const scope = self as unknown as WorkerScope;
scope.onmessage = ({ data }) => scope.postMessage(tidy_text(data.source, data.mode, data.start));
