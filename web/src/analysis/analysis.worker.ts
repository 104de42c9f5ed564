import { type AnalysisAnswer, type AnalysisMessage, analysis_handler } from "./analysis_session";

interface WorkerScope {
  postMessage(answer: AnalysisAnswer): void;
  onmessage: ((event: MessageEvent<AnalysisMessage>) => void) | null;
}

const scope = self as unknown as WorkerScope;
const handle = analysis_handler((answer) => scope.postMessage(answer));
scope.onmessage = (event) => handle(event.data);
