// A click that opens something (another manuscript, a new one, a search, a
// view) starts its switch, and the hold of what is typed for it, when the
// click completes. The web view hands the page mouse and key events on
// queues of their own, and the release waits for the page to have handled
// the press: a key typed right after the click can reach the page between
// the two, and would go to what the press focused or to the manuscript being
// left. The window keeps everything typed before the press ahead of it, so a
// key that arrives while a press on the page is under way was typed after
// it: it is held from then until the click has run (its switch holds on
// from there) or the press has ended without one. A press on what takes the
// focus but no text (a row, a button) holds from the press itself: the
// hidden field takes the focus then, and the window hands on the keys typed
// after the press only once the page has told it so, so that the input
// method never finds the focus where nothing is typed (it would pass the
// first letters plain, or lose them).
import { DRAG_REGION_ATTRIBUTE } from "./bridge";
import type { InputHold, InputHolding } from "./input_hold";
import { is_editable } from "./input_markers";
import { type Press, takes_no_typing } from "./press_focus";

/**
 * A press on what takes keys itself (a field, a choice list) leaves typing
 * alone, and so does one that may move the window (the window manager then
 * takes the pointer and the page never sees the press end), and one on a
 * surface that takes no typing: the focus stays where the keys go.
 */
function leaves_typing_alone(press: Press): boolean {
  const { target } = press;
  const kinds = `select, [contenteditable='true'], [${DRAG_REGION_ATTRIBUTE}]`;
  return !(target instanceof Element) || is_editable(target) || target.closest(kinds) !== null || takes_no_typing(press);
}

/**
 * What a press gives the focus to, without taking text there: a row or a
 * button. A surface that takes the focus to be read (the page preview)
 * is left to its own clicks, which may send the caret into the editor.
 */
function takes_focus(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest('button, a[href], summary, [role="treeitem"]') !== null;
}

export class PressHold {
  private pressing = false;
  private held: InputHold | null = null;
  /** The hold of a press released, until its click has run. */
  private releasing: InputHold | null = null;

  /** `real` tells the writer's presses from events a script makes, which wait in no queue. */
  constructor(
    private readonly window: Window,
    private readonly input: () => InputHolding,
    private readonly real: (event: Event) => boolean = (event) => event.isTrusted,
  ) {
    window.addEventListener("pointerdown", this.on_press, true);
    window.addEventListener("pointerup", this.on_release, true);
    window.addEventListener("pointercancel", this.on_release, true);
    // A press the page never sees end: any move without a button ends it.
    window.addEventListener("pointermove", this.on_move, true);
    window.addEventListener("blur", this.on_release);
    window.addEventListener("keydown", this.on_key, true);
    // Last to hear the click: the page's own handlers have run.
    window.addEventListener("click", this.on_click);
  }

  private readonly on_press = (event: PointerEvent): void => {
    if (!this.real(event)) return;
    this.pressing = event.button === 0 && !leaves_typing_alone(event);
    if (this.pressing && takes_focus(event.target)) this.on_key();
  };

  /**
   * After the click that follows the release has run, in the same task: the
   * page takes a key typed right after it before a timer, so the hold ends
   * there; on the next turn when no click follows.
   */
  private readonly on_release = (): void => {
    this.pressing = false;
    const held = this.held;
    this.held = null;
    this.releasing = held;
    if (held) this.window.setTimeout(() => held.end(), 0);
  };

  private readonly on_click = (): void => {
    this.releasing?.end();
    this.releasing = null;
  };

  private readonly on_move = (event: PointerEvent): void => {
    if (this.pressing && event.buttons === 0) this.on_release();
  };

  private readonly on_key = (): void => {
    if (this.pressing && !this.held) this.held = this.input().hold("press");
  };
}

/** Installed once at start, before the page's holder: a key that begins a hold is then held by it. */
export function install_press_hold(window: Window, input: () => InputHolding): PressHold {
  return new PressHold(window, input);
}
