// @vitest-environment jsdom
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { type InputReports, MARKS, at_next_frame, install_input_markers, marker_of } from "./input_markers";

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
});

describe("reports to the window", () => {
  // What the window reads, in order, and the frames the page has yet to draw.
  let reported: unknown[] = [];
  let frames: (() => void)[] = [];
  const reports: InputReports = {
    marker: async (mark) => reported.push(mark),
    press: async (x, y) => reported.push(["press", x, y]),
    release: async (x, y) => reported.push(["release", x, y]),
    focus: async (in_text) => reported.push(in_text ? "in a text" : "in no text"),
    drawn: () => new Promise<void>((resolve) => frames.push(resolve)),
    real: (event) => !(event as PointerEvent).altKey,
  };
  const draw = async () => {
    for (const resolve of frames.splice(0)) resolve();
    await settled();
  };
  const settled = () => new Promise((resolve) => setTimeout(resolve, 0));
  const key_up = (key: string) => document.activeElement!.dispatchEvent(new KeyboardEvent("keyup", { key, bubbles: true }));
  const made = <K extends keyof HTMLElementTagNameMap>(tag: K): HTMLElementTagNameMap[K] => document.body.appendChild(document.createElement(tag));

  beforeAll(() => install_input_markers(window, reports));
  beforeEach(async () => {
    document.body.replaceChildren();
    made("button").focus();
    await draw();
    reported = [];
  });

  it("reports markers, presses and releases, keeping the markers from the page's listeners", async () => {
    const field = made("textarea");
    field.focus();
    await draw();
    const seen: string[] = [];
    document.body.addEventListener("keyup", (event) => seen.push(event.key));
    for (const key of [marker(7), "a", marker(8)]) key_up(key);
    const pointer = (type: string, init: MouseEventInit) => field.dispatchEvent(new MouseEvent(type, { bubbles: true, ...init }));
    pointer("pointerdown", { screenX: 412, screenY: 96 });
    pointer("pointerdown", { screenX: 5, screenY: 5, altKey: true });
    pointer("pointerup", { screenX: 413, screenY: 96 });
    // In a text the page has drawn, a marker at once; presses and releases once drawn, after the focus they moved.
    expect(reported).toEqual(["in a text", 7, 8]);
    expect(seen).toEqual(["a"]);
    await draw();
    expect(reported).toEqual(["in a text", 7, 8, ["press", 412, 96], ["release", 413, 96]]);
  });

  // A key on a menu or a sheet's button may move the focus into a text on
  // the next frame (a page that closes gives the editor the focus then):
  // the window hands on the next key once the marker behind it is
  // reported, and the input method must find the focus in the text by then.
  it("reports a marker that arrives where nothing is typed once the page has drawn, after the focus it moved", async () => {
    const field = made("textarea");
    const other = made("input");
    key_up(marker(1));
    await settled();
    expect(reported).toEqual([]);
    field.focus();
    await draw();
    expect(reported).toEqual(["in a text", 1]);

    // From one text to another is no change of where the focus is, but the
    // input method follows the move once the page has drawn it.
    other.focus();
    await settled();
    key_up(marker(2));
    expect(reported).toEqual(["in a text", 1]);
    await draw();
    expect(reported).toEqual(["in a text", 1, 2]);
    key_up(marker(3));
    expect(reported).toEqual(["in a text", 1, 2, 3]);
  });

  it("tells the window where the focus is before each report, also when that changed without a focus event", async () => {
    const field = made("textarea");
    field.focus();
    await settled();
    expect(reported).toEqual(["in a text"]);
    made("button").focus();
    await settled();
    expect(reported).toEqual(["in a text", "in no text"]);
    field.readOnly = true;
    field.focus();
    await settled();
    expect(reported).toEqual(["in a text", "in no text"]);
    field.readOnly = false;
    key_up(marker(3));
    await draw();
    expect(reported).toEqual(["in a text", "in no text", "in a text", 3]);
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
