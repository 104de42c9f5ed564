// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { page_takes_escape } from "./WorkspacePage";

afterEach(() => document.body.replaceChildren());

describe("page_takes_escape", () => {
  const escape = (init: KeyboardEventInit = {}) => new KeyboardEvent("keydown", { key: "Escape", cancelable: true, ...init });
  it.each([
    ["a plain Escape", "", {}, true],
    ["another key", "", { key: "Enter" }, false],
    ["Escape inside a composition", "", { isComposing: true }, false],
    ["Escape with a modal dialog open", "<dialog open></dialog>", {}, false],
    ["Escape with the rename field open", '<section class="inline-name"></section>', {}, false],
  ])("%s", (_, markup, init, taken) => {
    document.body.innerHTML = markup;
    expect(page_takes_escape(escape(init), document)).toBe(taken);
  });

  it("leaves an Escape that another handler took", () => {
    const event = escape();
    event.preventDefault();
    expect(page_takes_escape(event, document)).toBe(false);
  });
});
