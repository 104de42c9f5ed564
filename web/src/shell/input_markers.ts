// The window keeps the writer's input in order (the window's side says
// how): a click or a menu command that would overtake keys still on their
// way to the page waits for a marker, a key release that the window sends
// behind those keys, and the keys typed after a press wait until the press
// has reached the page, as the web view hands presses on by a way of their
// own. The page's part is to report each marker when it arrives, keeping it
// from its own key listeners, each press and release of the writer's by
// where it was, and whether its focus is in a text that takes typing.
// While it is in none, or right after a key that may move it, the window
// hands on each key only once the page has reported those before it: the
// page then reports a marker at once only while the focus stays in a text
// the page has drawn, else once it has drawn, as it may move the focus into
// a text on the next frame, and the input method must find it there for
// the next key.
//
// A marker is the release of a private-use character of plane 15: the
// character `mark` places past the start of the plane.
import { window_operation } from "./bridge";

const MARKER_BASE = 0xf0000;
/** How many marks there are before they repeat. */
export const MARKS = 0xfffe;

/** The mark a key event carries, or null for a key of the writer's. */
export function marker_of(event: { key: string }): number | null {
  const code = event.key.codePointAt(0) ?? 0;
  const is_marker = event.key.length === 2 && code >= MARKER_BASE && code < MARKER_BASE + MARKS;
  return is_marker ? code - MARKER_BASE : null;
}

const TEXT_INPUTS = new Set(["text", "search", "url", "tel", "email", "password", "number"]);

/** Whether `element` takes typed text: a text field, a text area, an editable element. */
export function is_editable(element: Element | null): boolean {
  if (element instanceof HTMLTextAreaElement) return !element.readOnly && !element.disabled;
  if (element instanceof HTMLInputElement) return TEXT_INPUTS.has(element.type) && !element.readOnly && !element.disabled;
  return element instanceof HTMLElement && Boolean(element.isContentEditable);
}

/** How the page tells the window what has arrived. */
export interface InputReports {
  marker(mark: number): Promise<unknown>;
  /** A press at (x, y) in whole pixels of the screen. */
  press(x: number, y: number): Promise<unknown>;
  /** A release at (x, y) in whole pixels of the screen. */
  release(x: number, y: number): Promise<unknown>;
  /** Whether the focus is in a text that takes typing, where an input method works. */
  focus(in_text: boolean): Promise<unknown>;
  /** Settles once the page has drawn (`drawn`). */
  drawn(): Promise<void>;
  /** Tells the writer's presses from events a script makes, which the window never passed on. */
  real(event: Event): boolean;
}

/**
 * Runs `step` once the page has drawn its next frame; while the page is
 * hidden, or once it hides before that frame, on its next turn instead: a
 * minimised window draws no frame, and nothing may wait for it to show.
 */
export function at_next_frame(step: () => void, page: Document = document): void {
  let done = false;
  const run = () => {
    if (done) return;
    done = true;
    page.removeEventListener("visibilitychange", on_change);
    step();
  };
  const on_change = () => {
    if (page.hidden) setTimeout(run, 0);
  };
  if (page.hidden) return void setTimeout(run, 0);
  page.addEventListener("visibilitychange", on_change);
  requestAnimationFrame(run);
}

/**
 * Settles once the page has drawn, and so has told the window where the
 * focus went; on the next turn while the page is hidden, as it then draws
 * no frame.
 */
export const drawn = (): Promise<void> => new Promise<void>((resolve) => at_next_frame(() => setTimeout(resolve, 0)));

const to_window: InputReports = {
  marker: (mark) => window_operation("input_arrived", { mark }),
  press: (x, y) => window_operation("press_arrived", { x, y }),
  release: (x, y) => window_operation("release_arrived", { x, y }),
  focus: (in_text) => window_operation("focus_in_text", { in_text }),
  drawn,
  real: (event) => event.isTrusted,
};

const ignored = (report: Promise<unknown>): void => void report.catch(() => undefined);

/** Whether the page's focus is in a text that takes typing. */
const focus_in_text = (document: Document): boolean => is_editable(document.activeElement);

/**
 * Tells the window where the focus is whenever that changes, once the
 * focus has settled (leaving one text for another is no change); the
 * returned call tells it at once, before a report that the window must
 * read knowing the focus.
 */
function report_focus(target: Window, reports: InputReports): () => void {
  let told: boolean | null = null;
  const tell = () => {
    const in_text = focus_in_text(target.document);
    if (in_text === told) return;
    told = in_text;
    ignored(reports.focus(in_text));
  };
  // Read once the move is over: asked in its midst, whether the element
  // takes typing makes the page lay out its style then, and an element the
  // move shows only while it goes on (a row's more button, shown while the
  // row has the focus) stops taking the focus, which falls to nothing.
  for (const kind of ["focusin", "focusout"]) target.document.addEventListener(kind, () => void target.setTimeout(tell, 0), true);
  tell();
  return tell;
}

/**
 * Whether the focus has moved since the page last drew: the web view learns
 * where it went, and hands keys to the input method there, as the page draws.
 */
function watch_focus_moves(target: Window, reports: InputReports): () => boolean {
  let undrawn = 0;
  const moved = () => {
    undrawn++;
    void reports.drawn().then(() => undrawn--);
  };
  for (const kind of ["focusin", "focusout"]) target.document.addEventListener(kind, moved, true);
  return () => undrawn > 0;
}

/** Reports the markers among the page's key releases, the presses and releases, and the focus; installed once at start, before any other listener. */
export function install_input_markers(target: Window, reports: InputReports = to_window): void {
  const tell_focus = report_focus(target, reports);
  const focus_moving = watch_focus_moves(target, reports);
  // Each report follows the word of where the focus is: the window reads it so.
  const send = (report: () => Promise<unknown>) => {
    tell_focus();
    ignored(report());
  };
  // After the focus the input moved is known to the window: the input method follows it.
  const once_drawn = (report: () => Promise<unknown>) => void reports.drawn().then(() => send(report));
  target.addEventListener(
    "keyup",
    (event) => {
      const mark = marker_of(event);
      if (mark === null) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      const report = () => reports.marker(mark);
      if (focus_in_text(target.document) && !focus_moving()) send(report);
      else once_drawn(report);
    },
    true,
  );
  const report_button = (report: (x: number, y: number) => Promise<unknown>) => (event: PointerEvent) => {
    if (reports.real(event)) once_drawn(() => report(Math.round(event.screenX), Math.round(event.screenY)));
  };
  target.addEventListener("pointerdown", report_button((x, y) => reports.press(x, y)), true);
  target.addEventListener("pointerup", report_button((x, y) => reports.release(x, y)), true);
}
