// The page's own menus, confirmations and dialogs give the focus back when
// they close, chosen, cancelled or left by Escape: to where it was before
// the press or the key that opened them. The press that opens one moves the
// focus first (a right-click onto the row, a click onto the trash button),
// and a closing one drops it to the page's body, where the keys typed next
// would go nowhere. One opened from another as it closes (a menu's entry
// that asks for a confirmation) keeps the first one's place, and the focus
// goes back when the last of them closes. A place no longer in the page
// (the manuscript closed meanwhile), or hidden, takes no focus.
import { useLayoutEffect } from "react";

/**
 * Gives `element` the focus its owner's way (the editor through its view,
 * which keeps its caret, once a step under way has ended); false when it
 * is not its to serve.
 */
export type FocusGiver = (element: Element) => boolean;

let giver: FocusGiver | null = null;
/** Where the focus was when the last press or key began. */
let before_press: Element | null = null;
let open = 0;
/** Where the focus goes back when the last one closes. */
let home: Element | null = null;
/** The place of the last one closed, in the same turn of the page, for one that opens as it closes. */
let handed_on: Element | null = null;

/** Sets who gives the focus to the elements it serves. */
export function give_focus_through(value: FocusGiver | null): void {
  giver = value;
}

/** Installed once at start, before any listener of presses or keys that may move the focus. */
export function install_focus_return(window: Window): void {
  const note = () => {
    before_press = window.document.activeElement;
  };
  window.addEventListener("pointerdown", note, true);
  window.addEventListener("keydown", note, true);
}

function opened(): void {
  if (open++ === 0) home = handed_on ?? before_press;
}

function closed(): void {
  if (--open > 0) return;
  const place = home;
  home = null;
  handed_on = place;
  queueMicrotask(() => {
    if (handed_on === place) handed_on = null;
  });
  if (!place) return;
  if (!giver?.(place) && place instanceof HTMLElement) place.focus({ preventScroll: true });
}

/**
 * For a menu, a confirmation or a dialog of the page, while it is shown.
 * Called after the caller's own layout effects: its clean-up runs after
 * theirs, once a dialog has closed and the page behind takes the focus again.
 */
export function useFocusReturn(): void {
  useLayoutEffect(() => {
    opened();
    return closed;
  }, []);
}
