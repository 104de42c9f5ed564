import type { Change, Item } from "../client/records";
import { RootModel } from "../workbench/root_model";
import type { ViewKind } from "../workbench/views";
import { type ControllerFixture, type PageLoad, controller_fixture, document_bytes, library_tree, outcome_of, settled } from "./controller_fixture";
import { FakeCommands } from "./fake_commands";
import { MemoryStore } from "./memory_store";

const LETTER: Item = { root: "managed", rel: "写给用户的一封信.md" };
const LIBRARY = library_tree("写给用户的一封信.md", "卷一/", "卷一/第一章.md");

export interface RootFixture extends ControllerFixture {
  root: RootModel;
  /** Steps waiting for the next frame; `run_frames` runs them. */
  frames: (() => void)[];
  /** What the root did to the page: switches, field undo, focus moves; "field focused" entries put the focus in a field. */
  page_log: unknown[][];
  /** The views that exist; none unless a test adds them. */
  views: Set<ViewKind>;
  run_frames: () => void;
}

function commands(): FakeCommands {
  return new FakeCommands()
    .on("mutate", (args) => outcome_of((args.op as Change).kind === "welcome" ? LETTER : null, LIBRARY))
    .on("workspace", () => LIBRARY)
    .on("read_document", () => document_bytes("正文"))
    .on("read_typesetting", () => ({ styles: {}, token: null, titleLine: false }))
    .on("appearance", () => null)
    .on("window_action", () => null)
    .on("export_text", () => true)
    .on("import_files", () => outcome_of({ root: "managed", rel: "卷一/导入.md" }, library_tree("写给用户的一封信.md", "卷一/", "卷一/导入.md")))
    .on("pick_folder", () => null);
}

/** A started root over fake commands; unless `open` is false, the controller has started and opened the welcome letter. */
export async function started({ open = true, store = new MemoryStore(), load = undefined as PageLoad | undefined } = {}): Promise<RootFixture> {
  const fixture = controller_fixture(commands(), store, load);
  const frames: (() => void)[] = [];
  const page_log: unknown[][] = [];
  const views = new Set<ViewKind>();
  const root = new RootModel({
    controller: fixture.controller,
    call: fixture.commands.call,
    store,
    has_view: (kind) => views.has(kind),
    page: {
      next_frame: (step) => frames.push(step),
      apply_switches: (prefs) => page_log.push(["switches", prefs.en, prefs.dark]),
      field_has_focus: () => page_log.some(([entry]) => entry === "field focused"),
      field_history: (step) => page_log.push(["field", step]),
      focus_inspector_toggle: () => page_log.push(["inspector toggle"]),
    },
  });
  root.start();
  if (open) {
    fixture.controller.start();
    await settled(fixture.controller);
  }
  return { ...fixture, root, frames, page_log, views, run_frames: () => frames.splice(0).forEach((step) => step()) };
}
