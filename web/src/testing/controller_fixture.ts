import type { Item, Outcome, Tree } from "../client/records";
import { LibraryController } from "../library/library_controller";
import type { TreeHit } from "../library/tree_hit_test";
import type { InputHolding } from "../shell/input_hold";
import { FakeEditor } from "./fake_editor";
import type { FakeCommands } from "./fake_commands";
import { FakeInput } from "./fake_input";
import { MemoryStore } from "./memory_store";

const REVISION = "0".repeat(64);

/** The library root and one added folder; names ending in "/" are folders. */
export function library_tree(...rels: string[]): Tree {
  const nodes = rels.map((rel) => ({ rel: rel.replace(/\/$/, ""), title: "", folder: rel.endsWith("/") }));
  return {
    roots: [
      { id: "managed", path: "/home/me/文稿箱", managed: true, peer: false, online: true, warning: null, nodes },
      { id: "m2", path: "/srv/b", managed: false, peer: false, online: true, warning: null, nodes: [{ rel: "b", title: "", folder: true }] },
    ],
  };
}

export const outcome_of = (selection: Item | null, tree: Tree): Outcome => ({ tree, selection });

/** The answer of read_document for a text (copied, so that it belongs to jsdom's realm as well). */
export const document_bytes = (text: string) => Uint8Array.from(new TextEncoder().encode(REVISION + text));

export interface ControllerFixture<Input extends InputHolding = FakeInput> {
  controller: LibraryController;
  commands: FakeCommands;
  editors: FakeEditor[];
  store: MemoryStore;
  events: Map<string, (payload: unknown) => void>;
  focus: () => void;
  hit: { value: TreeHit | null; seen: number[][] };
  /** The holder of typed input (by default a fake that counts the holds begun, and those not ended). */
  input: Input;
  /** What happens once an editor is made, and while the page draws (typing that arrives then, a test puts in `input.held`). */
  page: { made: (editor: FakeEditor) => void; drawing: () => void };
  /** Each time the page told the window it is back: whether with the manuscript it had open. */
  readiness: { reported: boolean[] };
  /** When the window has handed on the input it took, for a quit: at once, unless a test puts a promise of its own here. */
  window_input: { settled: Promise<void> };
}

/** How the page was loaded: anew after its process died or not, and the session's store it finds. */
export interface PageLoad {
  restarted: boolean;
  session: MemoryStore;
  /** Loaded anew after dying while it reopened its manuscript. */
  held?: boolean;
}

/**
 * A controller on fake commands, fake editors, a memory store and a device
 * pixel ratio of 2; in a page test its editors' text areas are real
 * elements in a host on the page.
 */
export function controller_fixture(commands: FakeCommands, store?: MemoryStore, load?: PageLoad): ControllerFixture;
export function controller_fixture<Input extends InputHolding>(commands: FakeCommands, store: MemoryStore, load: PageLoad, input: Input): ControllerFixture<Input>;
export function controller_fixture(
  commands: FakeCommands,
  store = new MemoryStore(),
  load: PageLoad = { restarted: false, session: new MemoryStore() },
  input: InputHolding = new FakeInput(),
): ControllerFixture<InputHolding> {
  const editors: FakeEditor[] = [];
  const events = new Map<string, (payload: unknown) => void>();
  let focus = () => undefined as void;
  const hit = { value: null as TreeHit | null, seen: [] as number[][] };
  const readiness = { reported: [] as boolean[] };
  const window_input = { settled: Promise.resolve() };
  const page = { made: (_editor: FakeEditor) => undefined as void, drawing: () => undefined as void };
  const controller = new LibraryController({
    call: commands.call,
    store,
    listen: (name, handler) => {
      events.set(name, handler);
      return () => events.delete(name);
    },
    on_window_focus: (handler) => {
      focus = handler;
      return () => undefined;
    },
    create_editor: (options) => {
      const editor = new FakeEditor(options);
      editors.push(editor);
      page.made(editor);
      return editor;
    },
    hit_test: (x, y) => {
      hit.seen.push([x, y]);
      return hit.value;
    },
    pixel_ratio: () => 2,
    input,
    drawn: async () => page.drawing(),
    settle_to_quit: () => window_input.settled,
    restarted: load.restarted,
    held: load.held ?? false,
    page_ready: (reopened) => void readiness.reported.push(reopened),
    session: load.session,
  });
  controller.host = typeof document === "undefined" ? ({ childNodes: [], replaceChildren: () => undefined } as unknown as HTMLElement) : page_host();
  return { controller, commands, editors, store, events, focus: () => focus(), hit, input, page, readiness, window_input };
}

/** Waits until every operation queued so far has ended. */
export async function settled(controller: LibraryController): Promise<void> {
  await new Promise((resolve) => setTimeout(resolve, 0));
  await controller.queue(async () => undefined);
}

/** The editor host on a test page. */
function page_host(): HTMLElement {
  const host = document.createElement("div");
  host.className = "editor-host";
  document.body.append(host);
  return host;
}
