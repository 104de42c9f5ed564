// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { item_key } from "../client/items";
import type { Item } from "../client/records";
import { library_tree } from "../testing/controller_fixture";
import { type Rendered, press, render } from "../testing/render";
import { LibraryTree } from "./LibraryTree";
import type { TreeHit } from "./tree_hit_test";
import { tree_hit_test } from "./tree_hit_test";

const TREE = library_tree("卷一/", "卷一/第一章.md", "信.md");
const FOLDER: Item = { root: "managed", rel: "卷一" };

let view: Rendered | null = null;
afterEach(async () => {
  await view?.unmount();
  view = null;
});

async function tree_view(under: TreeHit | null = null) {
  const log: unknown[][] = [];
  const opened = new Set([item_key({ root: "managed", rel: "" })]);
  view = await render(
    <LibraryTree
      tree={TREE}
      dir={FOLDER}
      current={null}
      en={false}
      open={opened}
      toggle={(item) => log.push(["toggle", item.rel])}
      select={(item, folder) => log.push(["select", item.rel, folder])}
      context={(item, _folder, x, y) => log.push(["context", item.rel, x, y])}
      move={(request) => log.push(["move", request])}
      hit_test={() => under}
    />,
  );
  const row = (rel: string) => view!.container.querySelector<HTMLElement>(`[data-root="managed"][data-tree-rel="${rel}"]`)!;
  return { log, row };
}

const fire = (target: EventTarget, event: Event) => act(async () => void target.dispatchEvent(event));
const pointer = (type: string, x: number, y: number, button = 0) => Object.assign(new MouseEvent(type, { bubbles: true, clientX: x, clientY: y, button }));

describe("LibraryTree", () => {
  it("draws rows with their attributes, highlight and indent", async () => {
    const { row } = await tree_view();
    const folder = row("卷一");
    expect(folder.getAttribute("aria-level")).toBe("2");
    expect(folder.getAttribute("aria-expanded")).toBe("false");
    expect(folder.getAttribute("aria-selected")).toBe("true");
    expect(folder.className).toBe("tree-row selected");
    expect(folder.style.paddingLeft).toBe("20px");
    expect(row("信.md").getAttribute("aria-expanded")).toBeNull();
    expect(row("").classList.contains("root-row")).toBe(true);
  });

  it("keys: Enter selects, arrows toggle folders, the ContextMenu key opens the menu; keys of inner buttons are left alone", async () => {
    const { log, row } = await tree_view();
    row("卷一").getBoundingClientRect = () => new DOMRect(10, 40, 200, 29);
    await press(row("卷一"), "Enter");
    const right = await press(row("卷一"), "ArrowRight");
    await press(row("卷一"), "ArrowLeft");
    await press(row(""), "ArrowLeft");
    await press(row("信.md"), "ArrowRight");
    await press(row("卷一"), "ContextMenu");
    await press(row("卷一").querySelector("button")!, "Enter");
    expect(right.defaultPrevented).toBe(true);
    expect(log).toEqual([
      ["select", "卷一", true],
      ["toggle", "卷一"],
      ["toggle", ""],
      ["context", "卷一", 190, 40],
    ]);
  });

  it("a double-click toggles a folder; the disclosure toggles without selecting; the more button neither selects nor drags", async () => {
    const { log, row } = await tree_view();
    await fire(row("卷一"), new MouseEvent("dblclick", { bubbles: true }));
    await fire(row("信.md"), new MouseEvent("dblclick", { bubbles: true }));
    await fire(row("卷一").querySelector(".disclosure")!, new MouseEvent("click", { bubbles: true }));
    const more = row("信.md").querySelector<HTMLButtonElement>(".row-more button")!;
    await fire(more, pointer("pointerdown", 5, 5));
    await fire(window, pointer("pointermove", 50, 50));
    await fire(more, new MouseEvent("click", { bubbles: true }));
    expect(log).toEqual([
      ["toggle", "卷一"],
      ["toggle", "卷一"],
      ["context", "信.md", 140, 90],
    ]);
  });

  it("a drag marks the row under the pointer, moves on release and swallows the click that follows", async () => {
    const { log, row } = await tree_view({ item: FOLDER, folder: true, before: false });
    await fire(row("信.md"), pointer("pointerdown", 10, 10));
    await fire(window, pointer("pointermove", 10, 20));
    expect(row("卷一").classList.contains("drop-inside")).toBe(true);
    // The browser delivers the release and its click in one task, before any timer.
    await act(async () => {
      window.dispatchEvent(pointer("pointerup", 10, 20));
      row("卷一").dispatchEvent(new MouseEvent("click", { bubbles: true }));
    });
    expect(row("卷一").classList.contains("drop-inside")).toBe(false);
    expect(log).toEqual([["move", { at: { root: "managed", rel: "信.md" }, to: FOLDER }]]);
  });
});

describe("tree_hit_test", () => {
  it.each([
    [27.9, true],
    [28, false],
  ])("at %f of a 100-pixel row, before is %s", async (y, before) => {
    const { row } = await tree_view();
    const target = row("卷一");
    target.getBoundingClientRect = () => new DOMRect(0, 0, 200, 100);
    const inner = target.querySelector(".row-title")!;
    const saved = document.elementFromPoint;
    document.elementFromPoint = () => inner;
    try {
      expect(tree_hit_test(5, y)).toEqual({ item: FOLDER, folder: true, before });
    } finally {
      document.elementFromPoint = saved;
    }
  });
});
