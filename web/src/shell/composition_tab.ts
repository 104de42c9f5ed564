// The window gives Tab to the page past the input method (its side says
// why), and an engine passes Shift+Tab on or keeps it. Pressed during a
// composition, in any field, either moves nothing: the composition goes on
// as it was, as an engine that keeps Tab for itself leaves it. (In the
// editor's text they never move the focus.)

/** Tab, also as Shift+Tab (which WebKitGTK names "Unidentified": its legacy code tells), without Control, Alt or Meta. */
export function is_tab(event: KeyboardEvent): boolean {
  return event.keyCode === 9 && !event.ctrlKey && !event.altKey && !event.metaKey;
}

/** Installs the rule once at start. */
export function install_composition_tab(target: Window): void {
  target.addEventListener(
    "keydown",
    (event) => {
      if (is_tab(event) && event.isComposing) event.preventDefault();
    },
    true,
  );
}
