import { afterEach, describe, expect, it, vi } from "vitest";
import { InputSettler, MARKS, marker_of } from "./input_settle";

const marker = (mark: number) => String.fromCodePoint(0xf0000 + mark);

/** A settler whose shell answers each ask with `answer`; the marks asked, and each wait's state by its number. */
function settler(answer: () => Promise<unknown> = async () => true) {
  const asked: number[] = [];
  const settler = new InputSettler((mark) => {
    asked.push(mark);
    return answer();
  }, 5000);
  const ended: boolean[] = [];
  const settle = () => {
    const number = ended.push(false) - 1;
    void settler.settle().then(() => (ended[number] = true));
  };
  return { settler, asked, ended, settle };
}

const turn = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => {
  vi.useRealTimers();
});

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

describe("settling the input", () => {
  it("waits for its own marker, which also ends every wait asked before it", async () => {
    const h = settler();
    h.settle();
    h.settle();
    h.settle();
    await turn();
    expect([h.asked, h.ended]).toEqual([[0, 1, 2], [false, false, false]]);
    h.settler.arrived(1);
    await turn();
    expect(h.ended).toEqual([true, true, false]);
    h.settler.arrived(2);
    await turn();
    expect(h.ended).toEqual([true, true, true]);
  });

  it.each<[string, () => Promise<unknown>]>([
    ["the shell sent no marker (no page to take it)", async () => false],
    ["the shell refused", async () => Promise.reject(new Error("operation not allowed: settle_input"))],
  ])("ends at once when %s", async (_, answer) => {
    const h = settler(answer);
    h.settle();
    await turn();
    expect(h.ended).toEqual([true]);
  });

  it("gives up on a marker that never comes, and a late one ends only what was asked before it", async () => {
    vi.useFakeTimers();
    const h = settler();
    h.settle();
    await vi.advanceTimersByTimeAsync(4999);
    expect(h.ended).toEqual([false]);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.ended).toEqual([true]);
    h.settle();
    h.settler.arrived(0);
    await vi.advanceTimersByTimeAsync(0);
    expect(h.ended).toEqual([true, false]);
  });

  it("tells waits apart once the marks have come round again", async () => {
    let sent = false;
    const h = settler(async () => sent);
    for (let i = 0; i < MARKS; i++) h.settle();
    await turn();
    sent = true;
    h.settle();
    h.settle();
    await turn();
    expect(h.asked.slice(-2)).toEqual([0, 1]);
    h.settler.arrived(0);
    await turn();
    expect(h.ended.slice(-2)).toEqual([true, false]);
  });
});
