// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { InputHolding } from "./input_hold";
import { PressHold } from "./press_hold";
import { page_element } from "../testing/page_element";

/** A press hold on this page with a holder that records its holds, and where the page's holder would see each key. */
function pressing(real: (event: Event) => boolean = () => true) {
  const log: string[] = [];
  let open = 0;
  const input: InputHolding = {
    hold: () => {
      open++;
      log.push("hold");
      let ended = false;
      return {
        word: 0,
        end: () => {
          if (ended) return;
          ended = true;
          open--;
          log.push("end");
        },
      };
    },
    get holding() {
      return open > 0;
    },
    land: () => Promise.resolve(),
    typing_elsewhere: () => false,
    word_now: 0,
    stays: () => false,
    focus: (focus) => focus(),
    take_all: () => Promise.resolve([]),
  };
  const listeners = new PressHold(window, () => input, real);
  // The page's holder listens after the press hold: it must find the hold begun.
  const seen = (event: KeyboardEvent) => log.push(`${event.key} ${input.holding ? "held" : "free"}`);
  window.addEventListener("keydown", seen, true);
  const element = page_element;
  const pointer = (type: string, target: EventTarget, fields: MouseEventInit = {}) =>
    target.dispatchEvent(new MouseEvent(type, { bubbles: true, button: 0, ...fields }));
  const key = (name: string) => document.body.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true }));
  return { listeners, log, element, pointer, key, done: () => window.removeEventListener("keydown", seen, true) };
}

let page: ReturnType<typeof pressing>;

beforeEach(() => {
  vi.useFakeTimers();
  page = pressing();
});

afterEach(() => {
  page.done();
  vi.useRealTimers();
  document.body.replaceChildren();
});

describe("keys that reach the page while a press is under way", () => {
  it("are held from the first of them until the click after the release has run", () => {
    const row = page.element('<div role="treeitem" tabindex="0">乙</div>');
    page.pointer("pointerdown", row);
    page.key("z");
    page.key("q");
    page.pointer("pointerup", row);
    // The click comes in the same task as the release: its switch begins its own hold before this one ends.
    expect(page.log).toEqual(["hold", "z held", "q held"]);
    vi.runAllTimers();
    expect(page.log).toEqual(["hold", "z held", "q held", "end"]);
    page.key("x");
    expect(page.log.at(-1)).toBe("x free");
  });

  it("end as the click after the release has run: a key the page takes before its timers is free", () => {
    const button = page.element("<button>大纲</button>");
    const order: string[] = [];
    button.addEventListener("click", () => order.push(`click ${page.log.at(-1)}`));
    page.pointer("pointerdown", button);
    page.pointer("pointerup", button);
    page.pointer("click", button);
    page.key("Escape");
    expect([...order, ...page.log]).toEqual(["click hold", "hold", "end", "Escape free"]);
  });

  it.each<[string, string, MouseEventInit]>([
    ["a press in a text field types there", '<input type="text">', {}],
    ["a press in an editable text types there", '<div contenteditable="true"><p>正文</p></div>', {}],
    ["a press on a choice list leaves its keys to it", "<select><option>一</option></select>", {}],
    ["a press on the caption's drag region, which may move the window", '<div data-penwick-drag-region=""></div>', {}],
    ["a press where nothing is typed, which leaves the focus where the keys go", '<aside style="user-select: none"><hr></aside>', {}],
    ["a press of another button", "<button>新建文稿</button>", { button: 2 }],
  ])("are left alone after %s", (_, html, fields) => {
    const target = page.element(html);
    page.pointer("pointerdown", target.querySelector("p, hr") ?? target, fields);
    page.key("a");
    expect(page.log).toEqual(["a free"]);
  });

  it("are no longer held once a press the page never saw end is over: the pointer moves without a button", () => {
    const stage = page.element('<div tabindex="0">第一页</div>');
    page.pointer("pointerdown", stage);
    page.key("a");
    page.pointer("pointermove", stage, { buttons: 1 });
    page.key("b");
    page.pointer("pointermove", stage, { buttons: 0 });
    vi.runAllTimers();
    page.key("c");
    expect(page.log).toEqual(["hold", "a held", "b held", "end", "c free"]);
  });

  it("hold nothing after a press a script made: it waits in no queue", () => {
    page.done();
    page = pressing((event) => event.isTrusted);
    const branch = page.element('<div class="branch">第一章</div>');
    page.pointer("pointerdown", branch);
    page.key("a");
    expect(page.log).toEqual(["a free"]);
  });

  it.each<[string, string, string[]]>([
    ["on a button, which takes the focus, from the press itself", "<button>全书查找</button>", ["hold", "end"]],
    ["on a row, which takes the focus, from the press itself", '<div role="treeitem" tabindex="0">乙</div>', ["hold", "end"]],
    ["on a surface read with the focus, not at all when no key comes during the press", '<div tabindex="0">第一页</div>', []],
    ["elsewhere, not at all when no key comes during the press", "<div>Penwick</div>", []],
  ])("hold %s", (_, html, log) => {
    const target = page.element(html);
    page.pointer("pointerdown", target);
    page.pointer("pointerup", target);
    vi.runAllTimers();
    page.key("a");
    expect(page.log).toEqual([...log, "a free"]);
  });
});
