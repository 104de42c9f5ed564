// Keys typed just before a quit may still be on their way: the window hands
// key events to the page one at a time, while the menu's quit arrives beside
// them. The quit waits until the keyboard has been quiet for a few timer
// ticks in a row; counting ticks rather than time gives keys held back by a
// busy page their turn between two ticks.

const TICK_MS = 30;
const QUIET_TICKS = 5;
const LIMIT_MS = 1500;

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

/** Resolves once no keyboard input has come for a few ticks (at most a moment and a half after the call). */
export function input_quiet(): Promise<void> {
  const watch = new QuietWatch(performance.now(), inputs_seen);
  return new Promise((resolve) => {
    const tick = () => {
      if (watch.tick(performance.now(), inputs_seen)) resolve();
      else setTimeout(tick, TICK_MS);
    };
    setTimeout(tick, TICK_MS);
  });
}
