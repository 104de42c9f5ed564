import { type ExportAnswer, type ExportRequest, export_map_content } from "./export_content";

interface WorkerScope {
  postMessage(answer: ExportAnswer): void;
  onmessage: ((event: MessageEvent<ExportRequest>) => void) | null;
}

const scope = self as unknown as WorkerScope;
scope.onmessage = (event) => scope.postMessage(export_map_content(event.data.root, event.data.format));
