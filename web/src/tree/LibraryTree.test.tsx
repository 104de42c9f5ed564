// @vitest-environment jsdom
import { act } from "react";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { item_key } from "../client/items";
import type { Item } from "../client/records";
import { library_tree } from "../testing/controller_fixture";
import { type Rendered, press, render } from "../testing/render";
import { LibraryTree, type LibraryTreeProps } from "./LibraryTree";
import type { TreeHit } from "../library/tree_hit_test";
import { tree_hit_test } from "../library/tree_hit_test";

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
    more.getBoundingClientRect = () => new DOMRect(150, 60, 24, 24);
    // The menu opens under the button even when the press sent the focus elsewhere (the held input's field).
    const elsewhere = document.body.appendChild(document.createElement("textarea"));
    elsewhere.focus();
    await fire(more, pointer("pointerdown", 5, 5));
    await fire(window, pointer("pointermove", 50, 50));
    await fire(more, new MouseEvent("click", { bubbles: true }));
    expect(log).toEqual([
      ["toggle", "卷一"],
      ["toggle", "卷一"],
      ["context", "信.md", 150, 84],
    ]);
    elsewhere.remove();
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

describe("a folder of a thousand documents", () => {
  // jsdom lays nothing out: the tree shows 600 pixels of its rows.
  beforeAll(() => {
    globalThis.ResizeObserver ??= class {
      observe() {}
      disconnect() {}
      unobserve() {}
    };
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(600);
  });
  afterAll(() => vi.restoreAllMocks());

  const documents = Array.from({ length: 1000 }, (_, index) => `大/稿${String(index + 1).padStart(4, "0")}.md`);
  const LONG = library_tree("大/", ...documents, "尾/");
  const OPENED = new Set([item_key({ root: "managed", rel: "" }), item_key({ root: "managed", rel: "大" })]);
  // Rows: the library, 大, its documents, 尾, the added folder.
  const row_count = 1004;
  const doc = (number: number): Item => ({ root: "managed", rel: documents[number - 1] });

  async function long_tree(current: Item | null = null) {
    const props = { tree: LONG, dir: null, en: false, open: OPENED, toggle: () => {}, select: () => {}, context: () => {}, move: () => {} };
    view = await render(<LibraryTree {...props} current={current} />);
    const tree = view.container.querySelector<HTMLElement>("[role=tree]")!;
    const drawn = () => [...tree.querySelectorAll<HTMLElement>(".tree-row")].map((row) => row.dataset.treeRel);
    const row = (rel: string) => tree.querySelector<HTMLElement>(`[data-tree-rel="${rel}"]`);
    const scroll = (top: number) =>
      act(async () => {
        tree.scrollTop = top;
        tree.dispatchEvent(new Event("scroll"));
      });
    return { props, tree, drawn, row, scroll };
  }

  it("builds the rows in view and a margin, each telling its place among its siblings", async () => {
    const { tree, drawn, row } = await long_tree();
    expect(drawn().length).toBe(Math.ceil(600 / 29) + 13);
    const spaces = [...tree.children].filter((child) => child.getAttribute("aria-hidden") === "true") as HTMLElement[];
    const height = spaces.reduce((sum, space) => sum + parseFloat(space.style.height), drawn().length * 29);
    expect(height).toBe(row_count * 29);
    const place = (rel: string) => ["aria-posinset", "aria-setsize"].map((name) => row(rel)?.getAttribute(name));
    expect([place(""), place("大"), place(documents[2])]).toEqual([
      ["1", "2"],
      ["1", "2"],
      ["3", "1000"],
    ]);
  });

  it("keeps the focused row, and the rows beside it that Tab reaches, while it is scrolled away and back", async () => {
    const { tree, drawn, row, scroll } = await long_tree();
    const focused = row(documents[4])!;
    await act(async () => focused.focus());
    await scroll(20_000);
    expect(document.activeElement).toBe(focused);
    expect(drawn().slice(0, 3)).toEqual(documents.slice(3, 6));
    expect(drawn()).toContain(documents[700]);
    const before_window = tree.children[0] as HTMLElement;
    expect(parseFloat(before_window.style.height)).toBe(5 * 29);
    await scroll(0);
    expect(document.activeElement).toBe(focused);
    expect(drawn().slice(0, 8)).toEqual(["", "大", ...documents.slice(0, 6)]);
  });

  it.each([
    ["the top edge of 尾, far down", 1002 * 29 + 5, { item: { root: "managed", rel: "尾" }, folder: true, before: true }],
    ["the body of a document far down", 901 * 29 + 20, { item: doc(900), folder: false, before: false }],
    ["below the last row", row_count * 29 + 3, null],
  ])("a drop on the space of rows not built finds its row: %s", async (_name, position, expected) => {
    const { tree } = await long_tree();
    // The tree catches up with a scroll one frame late: the point lies on the space below the built rows.
    tree.scrollTop = 20_000;
    tree.getBoundingClientRect = () => new DOMRect(0, 100, 200, 600);
    const saved = document.elementFromPoint;
    document.elementFromPoint = () => tree.lastElementChild;
    try {
      expect(tree_hit_test(5, 100 + position - 20_000)).toEqual(expected);
    } finally {
      document.elementFromPoint = saved;
    }
  });

  it("brings a row selected elsewhere into view once, and leaves the tree where the writer scrolls it then", async () => {
    const { props, tree, row, scroll } = await long_tree(doc(1));
    const BIG = { root: "managed", rel: "大" };
    const shown = async (changes: Partial<LibraryTreeProps>) => {
      await view!.rerender(<LibraryTree {...props} current={doc(900)} dir={BIG} {...changes} />);
      return tree.scrollTop;
    };
    expect(tree.scrollTop).toBe(0);
    // Opened from the list: the document far down, in its folder.
    expect(await shown({})).toBe(902 * 29 - 600);
    expect(row(documents[899])?.getAttribute("aria-selected")).toBe("true");
    await scroll(0);
    // Rows that change, and a folder chosen in view, leave the tree where it is.
    expect(await shown({ open: new Set(OPENED) })).toBe(0);
    expect(await shown({ dir: { root: "managed", rel: "" } })).toBe(0);
    // A folder far down chosen in the scope picker comes into view.
    expect(await shown({ dir: { root: "managed", rel: "尾" } })).toBe(1003 * 29 - 600);
  });
});
