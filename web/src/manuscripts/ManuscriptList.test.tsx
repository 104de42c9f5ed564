// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { Item, Tree } from "../client/records";
import { type Rendered, render } from "../testing/render";
import { ManuscriptList } from "./ManuscriptList";

const TREE: Tree = {
  roots: [
    {
      id: "managed",
      path: "/home/me/文稿箱",
      managed: true,
      peer: false,
      online: true,
      warning: null,
      nodes: [
        { rel: "卷一", title: "", folder: true },
        { rel: "卷一/a.md", title: "<img src=x onerror=alert(1)>", folder: false },
        { rel: "卷一/b.md", title: "", folder: false },
      ],
    },
  ],
};
const VOLUME: Item = { root: "managed", rel: "卷一" };

let view: Rendered | null = null;
afterEach(async () => {
  await view?.unmount();
  view = null;
});

async function list(filter = "", dir = VOLUME) {
  const log: unknown[][] = [];
  view = await render(
    <ManuscriptList
      tree={TREE}
      dir={dir}
      current={{ root: "managed", rel: "卷一/b.md" }}
      en={false}
      filter={filter}
      setFilter={(text) => log.push(["filter", text])}
      open={(item) => log.push(["open", item.rel])}
      context={(item) => log.push(["context", item.rel])}
      trash={(item, name) => log.push(["trash", item.rel, name])}
    />,
  );
  return { log, $$: (selector: string) => [...view!.container.querySelectorAll<HTMLElement>(selector)] };
}

describe("ManuscriptList", () => {
  it("shows the folder's cards as text, marks the open one, and asks to open, trash or show the menu", async () => {
    const { log, $$ } = await list();
    expect($$(".list-context span").map((span) => span.textContent)).toEqual(["卷一", "2"]);
    expect($$(".doc-card").map((card) => [card.textContent, card.className])).toEqual([
      ["<img src=x onerror=alert(1)>a.md", "doc-card"],
      ["无标题文稿b.md", "doc-card current"],
    ]);
    expect(view!.container.querySelector("img")).toBeNull();
    await act(async () => {
      $$(".doc-card")[1].click();
      $$(".card-trash")[1].click();
      $$(".card-trash")[0].click();
      $$(".doc-card")[0].dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true }));
    });
    expect(log).toEqual([
      ["open", "卷一/b.md"],
      ["trash", "卷一/b.md", "b.md"],
      ["trash", "卷一/a.md", "<img src=x onerror=alert(1)>"],
      ["context", "卷一/a.md"],
    ]);
    expect($$(".card-trash")[1].getAttribute("aria-label")).toBe("移入废纸篓 · b.md");
  });

  it.each([
    ["", { root: "managed", rel: "" }, "此文件夹内还没有文稿。"],
    ["zzz", VOLUME, "没有匹配的文稿。"],
  ])("with no card (filter %j) says why", async (filter, dir, text) => {
    const { $$ } = await list(filter, dir);
    expect($$(".empty-list").map((p) => p.textContent)).toEqual([text]);
  });
});
