// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { type Rendered, render } from "../testing/render";
import { VirtualList } from "./VirtualList";

beforeAll(() => {
  globalThis.ResizeObserver ??= class {
    observe() {}
    disconnect() {}
    unobserve() {}
  };
  // jsdom lays nothing out: every scrolling element reports a 600-pixel viewport.
  Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => 600 });
});

let view: Rendered | null = null;
afterEach(async () => {
  await view?.unmount();
  view = null;
});

describe("VirtualList", () => {
  it("builds the rows near the scroll offset between two hidden spacers", async () => {
    const items = Array.from({ length: 1000 }, (_, index) => `card ${index}`);
    view = await render(<VirtualList items={items} height={63} label="Cards" className="cards" row={(item) => <div key={item}>{item}</div>} />);
    const list = view.container.querySelector<HTMLElement>(".cards.virtual-list")!;
    expect([list.getAttribute("role"), list.getAttribute("aria-label")]).toEqual(["navigation", "Cards"]);
    list.scrollTop = 10_000;
    await act(async () => list.dispatchEvent(new Event("scroll")));
    const children = [...list.children] as HTMLElement[];
    const rows = children.slice(1, -1).map((row) => row.textContent);
    expect([rows[0], rows.at(-1), rows.length]).toEqual(["card 152", "card 174", 23]);
    expect([children[0], children.at(-1)!].map((spacer) => [spacer.style.height, spacer.getAttribute("aria-hidden")])).toEqual([
      ["9576px", "true"],
      ["51975px", "true"],
    ]);
  });
});
