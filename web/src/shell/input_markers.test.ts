// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { MARKS, at_next_frame, install_input_markers, marker_of } from "./input_markers";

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

describe("the next frame", () => {
  /** A page that draws the frames the test asks for and hides when the test says. */
  function page(hidden: boolean) {
    const frames: (() => void)[] = [];
    vi.stubGlobal("requestAnimationFrame", (step: () => void) => frames.push(step));
    const target = new EventTarget();
    const document = Object.assign(target, { hidden }) as unknown as Document;
    const hide = () => {
      Object.assign(document, { hidden: true });
      target.dispatchEvent(new Event("visibilitychange"));
    };
    return { document, hide, draw: () => frames.splice(0).forEach((step) => step()) };
  }

  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it.each<[string, boolean, (shown: ReturnType<typeof page>) => void]>([
    ["comes with the frame the page draws, and not before", false, (shown) => shown.draw()],
    ["comes on the next turn while the page is hidden and draws none", true, () => undefined],
    ["comes on the next turn once the page hides before its frame", false, (shown) => shown.hide()],
    ["comes once when the page hides after its frame", false, (shown) => {
      shown.draw();
      shown.hide();
    }],
  ])("%s", (_, hidden, then) => {
    vi.useFakeTimers();
    const shown = page(hidden);
    const step = vi.fn();
    at_next_frame(step, shown.document);
    vi.runAllTimers();
    expect(step.mock.calls.length).toBe(hidden ? 1 : 0);
    then(shown);
    vi.runAllTimers();
    expect(step).toHaveBeenCalledOnce();
  });
});
