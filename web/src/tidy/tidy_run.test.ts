import { describe, expect, it } from "vitest";
import { InProcessTidyWorker } from "../testing/in_process_tidy_worker";
import { TidyRun } from "./tidy_run";

const settled_yet = async (promise: Promise<unknown>) => {
  await new Promise((resolve) => setTimeout(resolve, 20));
  return Promise.race([promise.then(() => true, () => true), Promise.resolve(false)]);
};

describe("a preview run's worker", () => {
  it("answers requests in order, and an error fails only its own request", async () => {
    const run = new TidyRun(() => new InProcessTidyWorker());
    const first = run.tidy({ source: "# 第一章\n# 第二章", mode: "renumber", start: 4 });
    const refused = run.tidy({ source: "", mode: "renumber", start: 0 });
    const third = run.tidy({ source: '"a"', mode: "curly", start: 1 });
    await expect(first).resolves.toMatchObject({ nextNumber: 6 });
    await expect(refused).rejects.toThrow("INVALID_START");
    await expect(third).resolves.toMatchObject({ edits: [{ insert: "“" }, { insert: "”" }] });
  });

  it("ends at once: the worker is terminated and no request settles afterwards", async () => {
    const worker = new InProcessTidyWorker();
    const run = new TidyRun(() => worker);
    const pending = run.tidy({ source: '"a"', mode: "corner", start: 1 });
    run.end();
    const later = run.tidy({ source: '"a"', mode: "corner", start: 1 });
    expect(worker.terminated).toBe(true);
    expect(worker.requests).toHaveLength(1);
    expect(await settled_yet(pending)).toBe(false);
    expect(await settled_yet(later)).toBe(false);
  });
});
