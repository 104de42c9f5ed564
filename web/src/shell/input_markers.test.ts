// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { MARKS, install_input_markers, marker_of } from "./input_markers";

const marker = (mark: number) => String.fromCodePoint(0xf0000 + mark);

describe("markers", () => {
  it.each<[string, string, number | null]>([
    ["the first mark", marker(0), 0],
    ["a later mark", marker(417), 417],
    ["the last mark", marker(MARKS - 1), MARKS - 1],
    ["past the marks", marker(MARKS), null],
    ["a letter", "a", null],
    ["a named key", "Unidentified", null],
    ["a character of another plane", "\u{100000}", null],
    ["a marker with more after it", `${marker(3)}x`, null],
  ])("%s", (_, key, mark) => {
    expect(marker_of({ key })).toBe(mark);
  });

  it("reports markers and the writer's presses to the window, and keeps the markers from the page's listeners", () => {
    const reported: unknown[] = [];
    install_input_markers(window, {
      marker: async (mark) => reported.push(mark),
      press: async (x, y) => reported.push([x, y]),
      real: (event) => !(event as PointerEvent).altKey,
    });
    const seen: string[] = [];
    document.body.addEventListener("keyup", (event) => seen.push(event.key));
    for (const key of [marker(7), "a", marker(8)]) document.body.dispatchEvent(new KeyboardEvent("keyup", { key, bubbles: true }));
    const pointer = (init: MouseEventInit) => document.body.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true, ...init }));
    pointer({ screenX: 412, screenY: 96 });
    pointer({ screenX: 5, screenY: 5, altKey: true });
    expect(reported).toEqual([7, 8, [412, 96]]);
    expect(seen).toEqual(["a"]);
  });
});
