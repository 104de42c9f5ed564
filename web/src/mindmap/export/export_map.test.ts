import { describe, expect, it } from "vitest";
import { FakeCommands } from "../../testing/fake_commands";
import { tree } from "../../testing/outline_fixtures";
import type { ExportAnswer, ExportRequest } from "./export_content";
import { export_map, type ExportWorker } from "./export_map";

/** A worker that answers every request as `behaviour` says and records whether it was terminated. */
class ScriptedWorker implements ExportWorker {
  readonly requests: ExportRequest[] = [];
  terminated = false;
  onmessage: ((event: MessageEvent<ExportAnswer>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;

  constructor(private readonly behaviour: ExportAnswer | "crash") {}

  postMessage(request: ExportRequest): void {
    this.requests.push(request);
    const { behaviour } = this;
    queueMicrotask(() => {
      if (behaviour === "crash") this.onerror?.({ message: "SyntaxError: bad worker" } as ErrorEvent);
      else this.onmessage?.({ data: behaviour } as MessageEvent<ExportAnswer>);
    });
  }

  terminate(): void {
    this.terminated = true;
  }
}

describe("export_map", () => {
  const root = tree("长河(第一章)");

  it("sends the worker's text with the root's label and answers whether a file was written", async () => {
    for (const written of [true, false]) {
      const worker = new ScriptedWorker({ ok: true, content: "<map/>" });
      const commands = new FakeCommands().on("export_diagram", () => written);
      await expect(export_map(root, "mm", true, { call: commands.call, start_worker: () => worker })).resolves.toBe(written);
      expect(worker.requests).toEqual([{ root, format: "mm" }]);
      expect(commands.named("export_diagram")).toEqual([{ name: "长河", format: "mm", content: "<map/>", en: true }]);
      expect(worker.terminated).toBe(true);
    }
  });

  it.each([
    ["the worker's failure", new ScriptedWorker({ ok: false, message: "unknown map format: png" }), new FakeCommands(), "unknown map format: png", 0],
    ["a worker that fails to run", new ScriptedWorker("crash"), new FakeCommands(), "SyntaxError: bad worker", 0],
    ["the command's failure", new ScriptedWorker({ ok: true, content: "x" }), new FakeCommands().fail("export_diagram", "MAP_EXTENSION"), "MAP_EXTENSION", 1],
  ])("fails with %s and terminates the worker", async (_, worker, commands, message, calls) => {
    await expect(export_map(root, "svg", false, { call: commands.call, start_worker: () => worker })).rejects.toThrow(message);
    expect(worker.terminated).toBe(true);
    expect(commands.calls).toHaveLength(calls);
  });
});
