// A press where the pointer finds neither a control nor text (the caption
// bar's drag region, the sidebar below the tree's rows, a panel's empty
// background, a greyed button) leaves the focus where it was, as a click on
// a window's title bar does: the keys typed after it go on into the text at
// its caret. The web view would move the focus to the page's body, or to a
// panel that takes the focus by script, where typing goes nowhere. A press
// on a control moves the focus to it as the web view does, and one on
// selectable text starts a selection there, as ever (a read-only preview, a
// label, a count).

/**
 * What a writer operates, which a press gives the focus. A text box is one,
 * read-only too (the editor while a step runs or in its preview places its
 * caret at the press); so is an element in the tab order (a row, a divider,
 * the Word preview's pages). One that takes the focus by script alone (a
 * panel, a dialog, a page's heading) is a surface, whatever its `tabindex`.
 */
const CONTROLS = [
  "a[href]",
  "button",
  "input",
  "select",
  "textarea",
  "iframe",
  "summary",
  "[contenteditable]:not([contenteditable='false'])",
  "[role='textbox']",
  "[tabindex]:not([tabindex^='-'])",
].join(", ");

/** What a press is made of here: where it lands and on what. */
export interface Press {
  target: EventTarget | null;
  clientX: number;
  clientY: number;
}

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

/** Whether a glyph of `element`'s own text lies under the point: its other content would be the press's target itself. */
function text_under(element: Element, x: number, y: number): boolean {
  const range = element.ownerDocument.createRange();
  for (const node of element.childNodes) {
    if (node.nodeType !== Node.TEXT_NODE) continue;
    range.selectNodeContents(node);
    for (const box of range.getClientRects()) {
      if (x >= box.left && x <= box.right && y >= box.top && y <= box.bottom) return true;
    }
  }
  return false;
}

/** Whether a press finds nothing to operate and no text to select under the pointer. */
export function takes_no_typing(press: Press): boolean {
  const { target } = press;
  if (!(target instanceof Element)) return false;
  // A greyed control does nothing, its label included.
  if (target.closest(":disabled")) return true;
  if (target.closest(CONTROLS)) return false;
  return !selectable(target) || !text_under(target, press.clientX, press.clientY);
}

/** Installed once at start: presses that find nothing to operate or select keep the focus where it is. */
export function install_press_focus(window: Window): void {
  window.addEventListener(
    "mousedown",
    (event) => {
      if (takes_no_typing(event)) event.preventDefault();
    },
    true,
  );
}
