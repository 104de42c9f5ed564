// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { install_composition_tab } from "./composition_tab";

describe("Tab during a composition", () => {
  install_composition_tab(window);
  const field = document.body.appendChild(document.createElement("input"));

  it.each([
    { name: "Tab in a composition", key: "Tab", shift: false, composing: true, prevented: true },
    { name: "Shift+Tab in a composition", key: "Unidentified", shift: true, composing: true, prevented: true },
    { name: "Tab alone", key: "Tab", shift: false, composing: false, prevented: false },
    { name: "Shift+Tab alone", key: "Unidentified", shift: true, composing: false, prevented: false },
  ])("$name: the browser is kept from moving the focus: $prevented", ({ key, shift, composing, prevented }) => {
    const event = new KeyboardEvent("keydown", { key, keyCode: 9, shiftKey: shift, isComposing: composing, bubbles: true, cancelable: true });
    field.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(prevented);
  });
});
