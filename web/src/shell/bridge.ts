// The page's side of the shell: commands and window operations travel as
// POSTs on the page's own origin, events arrive through a global the shell
// calls, and marked elements drag the undecorated window.

export type Reply = unknown;
export type EventHandler = (payload: unknown) => void;

const HEADER = { "X-Penwick-IPC": "1", "Content-Type": "application/json" };

async function post(path: string, body: string): Promise<Reply> {
  const answer = await fetch(path, { method: "POST", headers: HEADER, body });
  const kind = answer.headers.get("X-Penwick-Reply");
  if (answer.status !== 200 || kind === null) throw new Error(answer.statusText || `HTTP ${answer.status}`);
  if (kind === "bytes") return new Uint8Array(await answer.arrayBuffer());
  const text = await answer.text();
  if (kind === "error") throw new Error(text);
  if (kind === "json") return JSON.parse(text);
  throw new Error(`unknown reply kind: ${kind}`);
}

/** Invokes a native command with its named arguments; raw-bytes answers come back as a Uint8Array. */
export function invoke(name: string, args: Record<string, unknown>): Promise<Reply> {
  return post(`/__ipc/${encodeURIComponent(name)}`, JSON.stringify(args));
}

export type WindowOperation =
  | "is_maximized"
  | "is_fullscreen"
  | "start_dragging"
  | "toggle_maximize"
  | "request_close"
  | "input_arrived"
  | "press_arrived"
  | "release_arrived"
  | "focus_in_text"
  | "settle_input"
  | "page_ready";

export function window_operation(operation: WindowOperation, args: Record<string, unknown> = {}): Promise<Reply> {
  return post(`/__window/${operation}`, JSON.stringify(args));
}

const listeners = new Map<string, Set<EventHandler>>();

/** Registers a handler for a native event; returns the function that removes it. */
export function listen(name: string, handler: EventHandler): () => void {
  let set = listeners.get(name);
  if (!set) listeners.set(name, (set = new Set()));
  set.add(handler);
  return () => {
    set.delete(handler);
  };
}

// A quit or close that arrives before the page has set up its handlers has
// nothing to save yet: the window closes rather than staying open forever.
const CLOSING_EVENTS = new Set(["writer-quit", "window:close-requested"]);

/** Delivers one native event; events nobody listens to are dropped, except a quit or close, which closes the window. */
export function emit(name: string, payload: unknown): void {
  const handlers = [...(listeners.get(name) ?? [])];
  if (handlers.length === 0 && CLOSING_EVENTS.has(name)) ignore_failure(invoke("window_action", { action: "close" }));
  for (const handler of handlers) handler(payload);
}

export const DRAG_REGION_ATTRIBUTE = "data-penwick-drag-region";

function drag_target(event: MouseEvent): boolean {
  if (!(event.target instanceof Element)) return false;
  const region = event.target.closest(`[${DRAG_REGION_ATTRIBUTE}]`);
  if (!region) return false;
  const button = event.target.closest("button");
  return !button || !region.contains(button);
}

function ignore_failure(reply: Promise<Reply>): void {
  reply.catch(() => undefined);
}

/** How far the pointer moves with the button held before the window follows it. */
const DRAG_THRESHOLD = 4;

/**
 * The drag region: the native move starts once the pointer has moved with
 * the primary button held, not on the press itself, so that the window
 * manager's move never swallows the second click of a double-click.
 */
function install_drag_region(document: Document): void {
  let press: { x: number; y: number } | null = null;
  document.addEventListener(
    "mousedown",
    (event) => {
      press = event.button === 0 && drag_target(event) ? { x: event.screenX, y: event.screenY } : null;
    },
    true,
  );
  document.addEventListener(
    "mousemove",
    (event) => {
      if (!press) return;
      if ((event.buttons & 1) === 0) press = null;
      else if (Math.hypot(event.screenX - press.x, event.screenY - press.y) >= DRAG_THRESHOLD) {
        press = null;
        ignore_failure(window_operation("start_dragging"));
      }
    },
    true,
  );
  document.addEventListener("mouseup", () => (press = null), true);
  document.addEventListener(
    "dblclick",
    (event) => {
      if (drag_target(event)) ignore_failure(window_operation("toggle_maximize"));
    },
    true,
  );
}

/** Installs the event entry point and the drag region; called once when the page starts. */
export function install_bridge(target: Window): void {
  Object.defineProperty(target, "__penwickEmit", { value: emit, configurable: true });
  install_drag_region(target.document);
}
