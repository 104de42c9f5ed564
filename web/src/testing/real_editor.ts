import type { Styles } from "../client/records";
import { ManuscriptEditor } from "../editor/manuscript_editor";
import { FakeCommands } from "./fake_commands";
import { FakeWorker } from "./fake_worker";
import { MemoryStore } from "./memory_store";

/** The commands a real editor object saves through, unless a test gives its own. */
export const editor_commands = () =>
  new FakeCommands().on("save_document", () => "rev1").on("save_typesetting", () => "token1").on("cache_analysis", () => null);

/** A real editor object over fake commands and worker, its view in the jsdom document; destroy it after use. */
export function real_editor(text: string, styles: Styles = {}, commands = editor_commands()): ManuscriptEditor {
  const host = document.createElement("div");
  document.body.append(host);
  return new ManuscriptEditor(
    {
      host,
      at: { root: "managed", rel: "第一章.md" },
      revision: "rev0",
      text,
      hooks: { analysis: () => undefined, status: () => undefined, error: () => undefined, recovered: () => undefined },
      positionKey: "penwick11.caret.test",
      typesetting: { styles, token: null, titleLine: false },
    },
    { call: commands.call, start_worker: () => new FakeWorker(), store: new MemoryStore() },
  );
}
