// A press on a surface that takes no typing (the caption bar's drag region,
// the sidebar below the tree's rows, any background that is neither
// focusable nor selectable) leaves the focus where it was, as a click on a
// window's title bar does: the keys typed after it go on into the text at
// its caret, and an input method's composition stays there. The web view
// would move the focus to the page's body, where typing goes nowhere.
// Anywhere else a press moves the focus as the web view does: into a field,
// onto a row or a button, or into selectable text (a read-only preview).

const FOCUSABLE = [
  "a[href]",
  "button:not(:disabled)",
  "input:not(:disabled)",
  "select:not(:disabled)",
  "textarea:not(:disabled)",
  "iframe",
  "summary",
  "[tabindex]",
  "[contenteditable]:not([contenteditable='false'])",
].join(", ");

/** Whether a press on `element` may start a selection of text: its nearest stated `user-select` says. */
function selectable(element: Element): boolean {
  const view = element.ownerDocument.defaultView;
  for (let at: Element | null = element; at && view; at = at.parentElement) {
    const style = view.getComputedStyle(at);
    const value = style.getPropertyValue("-webkit-user-select") || style.getPropertyValue("user-select");
    if (value === "none") return false;
    if (value !== "" && value !== "auto") return true;
  }
  return true;
}

/** Whether a press on `target` finds nothing there to focus or to select. */
export function takes_no_typing(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest(FOCUSABLE) === null && !selectable(target);
}

/** Installed once at start: presses on surfaces that take no typing keep the focus where it is. */
export function install_press_focus(window: Window): void {
  window.addEventListener(
    "mousedown",
    (event) => {
      if (takes_no_typing(event.target)) event.preventDefault();
    },
    true,
  );
}
