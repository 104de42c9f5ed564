// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { EMPTY_ANALYSIS } from "../library/library_controller";
import { type Rendered, render } from "../testing/render";
import { DetailsPanel } from "./DetailsPanel";

let view: Rendered | null = null;
afterEach(async () => {
  await view?.unmount();
  view = null;
  localStorage.clear();
});

const OUTLINE_OFF = { outlineOnly: false, setOutlineOnly: () => undefined };

const METRICS = { words: 24_001, characters: 1_234_567, lines: 9, headings: [{ from: 120, line: 3, level: 2, title: "第一章 <i>雨</i>" }] };

describe("DetailsPanel", () => {
  it("without a document: dashes, and only the actions that need none", async () => {
    view = await render(<DetailsPanel title="作品详情" analysis={EMPTY_ANALYSIS} en={true} doc={null} jump={() => undefined} open={() => undefined} {...OUTLINE_OFF} />);
    const $ = (selector: string) => view!.container.querySelector<HTMLButtonElement>(selector)!;
    expect($(".word-total strong").textContent).toBe("—");
    expect([...view.container.querySelectorAll("dd")].map((dd) => dd.textContent)).toEqual(["—", "—"]);
    const enabled = [...view.container.querySelectorAll<HTMLButtonElement>("[data-action]")].filter((button) => !button.disabled);
    expect(enabled.map((button) => button.dataset.action)).toEqual(["manage", "atlas"]);
    expect($(".split-trigger").disabled).toBe(true);
    expect($(".muted").textContent).toBe("Use # or ## for headings.");
  });

  it("counts, reading time and the outline of an open document; a heading jumps", async () => {
    const jumps: number[] = [];
    view = await render(<DetailsPanel title="第一卷" analysis={METRICS} en={false} doc={{ root: "managed", rel: "a.md" }} jump={(from) => jumps.push(from)} open={() => undefined} {...OUTLINE_OFF} />);
    const $ = (selector: string) => view!.container.querySelector<HTMLElement>(selector)!;
    expect($(".word-total strong").textContent).toBe("24,001");
    expect([...view.container.querySelectorAll("dd")].map((dd) => dd.textContent)).toEqual(["1,234,567", "1 小时 1 分钟"]);
    const heading = $(".outline .level2");
    expect(heading.textContent).toBe("H2第一章 <i>雨</i>");
    await act(async () => heading.click());
    expect(jumps).toEqual([120]);
  });

  it("keeps the fold state across panels", async () => {
    const panel = <DetailsPanel title="t" analysis={EMPTY_ANALYSIS} en={false} doc={null} jump={() => undefined} open={() => undefined} {...OUTLINE_OFF} />;
    view = await render(panel);
    const $ = (selector: string) => view!.container.querySelector<HTMLElement>(selector)!;
    await act(async () => $(".detail-disclosure").click());
    await view.unmount();
    view = await render(panel);
    expect([$(".details").dataset.folded, $("#manuscript-summary").hidden]).toEqual(["true", true]);
    expect(localStorage.getItem("penwick11.detailFolded")).toBe("true");
  });

  it("outline-only hides the summary and the fold button, and its button asks to flip it", async () => {
    const asked: boolean[] = [];
    const panel = (on: boolean) => (
      <DetailsPanel title="t" analysis={METRICS} en={true} doc={null} jump={() => undefined} open={() => undefined} outlineOnly={on} setOutlineOnly={(to) => asked.push(to)} />
    );
    view = await render(panel(true));
    const $ = (selector: string) => view!.container.querySelector<HTMLElement>(selector);
    expect([$(".details")!.dataset.folded, $(".details")!.dataset.outlineOnly, $("#manuscript-summary")!.hidden, $(".detail-disclosure")]).toEqual(["true", "true", true, null]);
    expect($(".outline-expand")!.getAttribute("aria-label")).toBe("Restore column");
    await act(async () => $(".outline-expand")!.click());
    await view.unmount();
    view = await render(panel(false));
    await act(async () => $(".outline-expand")!.click());
    expect(asked).toEqual([false, true]);
  });
});
