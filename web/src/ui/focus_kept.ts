// An open question keeps the focus. A click on nothing that takes the focus (a
// greyed button, as the second click of a double click on what opened the
// question is, or a blank spot) would drop it to the page, where Enter and
// Escape no longer reach the question; the focus goes back to its place instead.
import type { FocusEvent, RefObject } from "react";

/** A blur handler for the question that hands the focus back to `home` when it went nowhere. */
export function focus_kept_on(home: RefObject<HTMLElement | null>) {
  return (event: FocusEvent) => {
    if (event.relatedTarget !== null) return;
    setTimeout(() => {
      const element = home.current;
      if (element?.isConnected && document.activeElement === document.body) element.focus({ preventScroll: true });
    });
  };
}
