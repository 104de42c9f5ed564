// Exporting a map from the page: the file's text is made in a worker of its
// own, then the native side asks where to save it.
import type { MapFormat } from "../../client/records";
import { type CallCommand, call_command } from "../../client/commands";
import type { OutlineNode } from "../../outline/outline_node";
import type { ExportAnswer, ExportRequest } from "./export_content";

export interface ExportWorker {
  postMessage(request: ExportRequest): void;
  terminate(): void;
  onmessage: ((event: MessageEvent<ExportAnswer>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
}

export interface ExportDeps {
  call: CallCommand;
  start_worker: () => ExportWorker;
}

export function start_export_worker(): ExportWorker {
  return new Worker(new URL("./export.worker.ts", import.meta.url), { type: "module" });
}

export const page_export_deps = (): ExportDeps => ({ call: call_command, start_worker: start_export_worker });

function map_content(worker: ExportWorker, request: ExportRequest): Promise<string> {
  return new Promise((resolve, reject) => {
    worker.onmessage = ({ data }) => (data.ok ? resolve(data.content) : reject(new Error(data.message)));
    worker.onerror = (event) => reject(new Error(event.message));
    worker.postMessage(request);
  });
}

/**
 * Exports the adjusted tree `root`: true when a file was written, false when
 * the writer cancelled the save dialog. One worker per export, terminated
 * however the export ends, so nothing survives between exports.
 */
export async function export_map(root: OutlineNode, format: MapFormat, en: boolean, deps: ExportDeps = page_export_deps()): Promise<boolean> {
  const worker = deps.start_worker();
  try {
    const content = await map_content(worker, { root, format });
    return (await deps.call("export_diagram", { name: root.label, format, content, en })) === true;
  } finally {
    worker.terminate();
  }
}
