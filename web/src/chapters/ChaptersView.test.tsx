// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { Heading } from "../client/records";
import { library_tree, outcome_of, settled } from "../testing/controller_fixture";
import { type FrameView, frame_view } from "../testing/frame_view";
import { flush_effects } from "../testing/render";
import { started } from "../testing/root_fixture";

let shown: FrameView | null = null;
afterEach(async () => {
  await shown?.view.unmount();
  shown = null;
});

async function page(kind: "split" | "manage") {
  const h = await started();
  h.views.add(kind);
  shown = await frame_view(h);
  await act(async () => h.root.open_page(kind));
  return { h, ...shown };
}

const heading = (from: number, level: number, title: string): Heading => ({ from, line: 1, level, title });

describe("split preview", () => {
  it("follows the analysis, switches the mode, and hands the chosen mode to the split after closing", async () => {
    const { h, $, $$, click } = await page("split");
    const button = () => $(".split-page .primary") as HTMLButtonElement;
    expect([$(".split-hint")?.textContent, button().disabled]).toEqual(["请先添加一级或二级标题。", true]);
    const analysis = (headings: Heading[]) => act(async () => h.editors[0].options.hooks.analysis({ words: 0, characters: 0, lines: 1, headings }));
    await analysis([heading(4, 1, "上篇"), heading(10, 2, "一"), heading(20, 1, "第一章 起")]);
    expect($$(".split-parts li").map((row) => row.textContent)).toEqual(["1卷前文字", "2上篇", "3一", "4第一章 起"]);
    await act(async () => {
      const select = $(".setting-row select") as HTMLSelectElement;
      select.value = "levels";
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
    h.editors[0].headings = [heading(0, 1, "上篇"), heading(10, 2, "一")];
    h.commands.on("mutate", () => outcome_of({ root: "managed", rel: "写给用户的一封信-分章" }, library_tree("写给用户的一封信.md", "写给用户的一封信-分章/")));
    await click(button());
    await settled(h.controller);
    expect(h.root.state.page).toBeNull();
    expect(h.commands.named("mutate").at(-1)?.op).toMatchObject({ kind: "split", parts: [{ title: "上篇", group: 1 }, { title: "一", group: 1 }] });
  });
});

describe("chapter management", () => {
  it("moves one entry at a time, opens folders in the page, and shows an empty folder", async () => {
    const { h, $, $$, click } = await page("manage");
    const tree = library_tree("写给用户的一封信.md", "卷一/", "卷二/", "空卷/", "卷二/第一章.md");
    await act(async () => h.controller.apply(outcome_of(null, tree)));
    const names = () => $$(".chapter-name").map((name) => [name.textContent, (name as HTMLButtonElement).disabled]);
    expect(names()).toEqual([
      ["写给用户的一封信.md", true],
      ["卷一", false],
      ["卷二", false],
      ["空卷", false],
    ]);
    expect($$(".chapter-move").map((arrow) => (arrow as HTMLButtonElement).disabled)).toEqual([true, false, false, false, false, false, false, true]);

    h.commands.hold("mutate");
    await click($$(".chapter-move")[1]);
    expect(h.commands.named("mutate").at(-1)?.op).toEqual({ kind: "move", at: { root: "managed", rel: "写给用户的一封信.md" }, to: { root: "managed", rel: "" }, before: "卷二" });
    expect($$(".chapter-move").every((arrow) => (arrow as HTMLButtonElement).disabled)).toBe(true);
    await act(async () => h.commands.release("mutate", () => outcome_of(null, tree)));
    await flush_effects();
    expect($$(".chapter-move")[1].hasAttribute("disabled")).toBe(false);

    await click($$(".chapter-name")[3]);
    expect($(".chapter-empty")?.textContent).toBe("这个文件夹内还没有卷章。");
    expect(h.controller.dir).toEqual({ root: "managed", rel: "" });
  });
});
