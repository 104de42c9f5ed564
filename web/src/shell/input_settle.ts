// Keys typed just before a switch may still be on their way: the window
// process hands key events to the page one at a time, while a click or an
// accelerator reaches the page beside them. Before a switch the page asks the
// shell for a marker, a key release that the window sends behind every key
// it has received. When the marker arrives here, every key sent before the
// request has been dispatched, and the editor has taken in its text (the code
// editor reads the text the page changed at the end of each key's task).
//
// A marker is the release of a private-use character of plane 15: the shell
// releases the character `mark` places past the start of the plane. Markers
// come back in the order they were asked for.
import { window_operation } from "./bridge";

const MARKER_BASE = 0xf0000;
/** How many marks there are before they repeat. */
export const MARKS = 0xfffe;
/** A marker that never comes (a page process that stopped answering) holds a switch back this long at most. */
const LIMIT_MS = 5000;

/** The mark a key event carries, or null for a key of the writer's. */
export function marker_of(event: { key: string }): number | null {
  const code = event.key.codePointAt(0) ?? 0;
  const is_marker = event.key.length === 2 && code >= MARKER_BASE && code < MARKER_BASE + MARKS;
  return is_marker ? code - MARKER_BASE : null;
}

/** Asks the shell to send the marker of `mark`; false or a failure when none will come. */
export type AskMarker = (mark: number) => Promise<unknown>;

export class InputSettler {
  private asked = 0;
  /** The waits not yet over, by their number in the order asked. */
  private readonly waits = new Map<number, () => void>();

  constructor(
    private readonly ask_marker: AskMarker,
    private readonly limit_ms = LIMIT_MS,
  ) {}

  /** Resolves once every key the window received before the call has reached the page. */
  settle(): Promise<void> {
    const number = this.asked++;
    return new Promise<void>((resolve) => {
      const timer = setTimeout(() => this.end(number), this.limit_ms);
      this.waits.set(number, () => {
        clearTimeout(timer);
        resolve();
      });
      this.ask_marker(number % MARKS).then(
        (sent) => {
          if (sent !== true) this.end(number);
        },
        () => this.end(number),
      );
    });
  }

  /** A marker arrived: it ends its own wait and every one asked before it. */
  arrived(mark: number): void {
    const latest = this.asked - 1;
    const number = latest - ((((latest - mark) % MARKS) + MARKS) % MARKS);
    for (const waiting of [...this.waits.keys()]) if (waiting <= number) this.end(waiting);
  }

  private end(number: number): void {
    this.waits.get(number)?.();
    this.waits.delete(number);
  }
}

const page_settler = new InputSettler((mark) => window_operation("settle_input", { mark }));

/** Resolves once every key the window received before the call has reached the page. */
export const settle_input = (): Promise<void> => page_settler.settle();

/** Takes the markers out of the page's key releases; installed once at start, before any other key listener. */
export function install_input_markers(target: Window): void {
  target.addEventListener(
    "keyup",
    (event) => {
      const mark = marker_of(event);
      if (mark === null) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      page_settler.arrived(mark);
    },
    true,
  );
}
