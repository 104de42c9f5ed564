// The window keeps the writer's input in order (the window's side says
// how): a click or a menu command that would overtake keys still on their
// way to the page waits for a marker, a key release that the window sends
// behind those keys, and the keys typed after a press wait until the press
// has reached the page, as the web view hands presses on by a way of their
// own. The page's part is to report each marker when it arrives, keeping it
// from its own key listeners, and each press of the writer's by where it was.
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

/** How the page tells the window what has arrived. */
export interface InputReports {
  marker(mark: number): Promise<unknown>;
  /** A press at (x, y) in whole pixels of the screen. */
  press(x: number, y: number): Promise<unknown>;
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
  // After the focus the press moved is known to the window: the input method follows it.
  press: (x, y) => drawn().then(() => window_operation("press_arrived", { x, y })),
  real: (event) => event.isTrusted,
};

/** Reports the markers among the page's key releases, and the presses; installed once at start, before any other listener. */
export function install_input_markers(target: Window, reports: InputReports = to_window): void {
  target.addEventListener(
    "keyup",
    (event) => {
      const mark = marker_of(event);
      if (mark === null) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      reports.marker(mark).catch(() => undefined);
    },
    true,
  );
  target.addEventListener(
    "pointerdown",
    (event) => {
      if (reports.real(event)) reports.press(Math.round(event.screenX), Math.round(event.screenY)).catch(() => undefined);
    },
    true,
  );
}
