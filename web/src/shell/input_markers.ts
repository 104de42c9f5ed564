// The window keeps the writer's input in order (the window's side says
// how): a click or a menu command that would overtake keys still on their
// way to the page waits for a marker, a key release that the window sends
// behind those keys. The page's part is to report each marker when it
// arrives and to keep it from its own key listeners.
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

export type ReportMarker = (mark: number) => Promise<unknown>;

const report_to_window: ReportMarker = (mark) => window_operation("input_arrived", { mark });

/** Reports the markers among the page's key releases; installed once at start, before any other key listener. */
export function install_input_markers(target: Window, report: ReportMarker = report_to_window): void {
  target.addEventListener(
    "keyup",
    (event) => {
      const mark = marker_of(event);
      if (mark === null) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      report(mark).catch(() => undefined);
    },
    true,
  );
}
