// Keys typed just before a quit may still be on their way: the window hands
// key events to the page one at a time, while the menu's quit or the close
// request arrives beside them. The quit waits until the keyboard has been
// quiet for a few ticks in a row. Each tick is a round trip through the
// shell, which sends the next waiting key before it answers, plus a short
// timer; counting ticks rather than time gives keys held back by a busy
// machine their turn between two ticks.
import { window_operation } from "./bridge";

const TICK_MS = 30;
const QUIET_TICKS = 5;
/** A loaded machine can hold keys back for seconds; a key held down past this no longer delays the quit. */
const LIMIT_MS = 5000;

/** Watches a count of input events tick by tick: quiet after enough ticks without one, or once the limit has passed. */
export class QuietWatch {
  private quiet_ticks = 0;

  constructor(
    private readonly started: number,
    private inputs: number,
  ) {}

  /** One tick at `now` with `inputs` events seen so far; whether the waiting is over. */
  tick(now: number, inputs: number): boolean {
    if (inputs !== this.inputs) {
      this.inputs = inputs;
      this.quiet_ticks = 0;
    } else this.quiet_ticks++;
    return this.quiet_ticks >= QUIET_TICKS || now - this.started >= LIMIT_MS;
  }
}

let inputs_seen = 0;

/** Counts every key and text input of the page; installed once at start. */
export function track_input(document: Document): void {
  const note = () => {
    inputs_seen++;
  };
  for (const type of ["keydown", "beforeinput", "compositionupdate"]) document.addEventListener(type, note, true);
}

/** A harmless question to the shell: its answer comes after any key the shell was about to hand over. */
const shell_round_trip = () => window_operation("is_fullscreen");

/** Resolves once no keyboard input has come for a few ticks (at most five seconds after the call, however long keys keep coming). */
export function input_quiet(round_trip: () => Promise<unknown> = shell_round_trip): Promise<void> {
  const watch = new QuietWatch(performance.now(), inputs_seen);
  return new Promise((resolve) => {
    const next = () => {
      void round_trip()
        .catch(() => undefined)
        .then(() => setTimeout(tick, TICK_MS));
    };
    const tick = () => {
      if (watch.tick(performance.now(), inputs_seen)) resolve();
      else next();
    };
    next();
  });
}
