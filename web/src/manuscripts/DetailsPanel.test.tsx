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

const METRICS = { words: 24_001, characters: 1_234_567, lines: 9, headings: [{ from: 120, line: 3, level: 2, title: "第一章 <i>雨</i>" }] };

describe("DetailsPanel", () => {
  it("without a document: dashes, and only the actions that need none", async () => {
    view = await render(<DetailsPanel title="作品详情" analysis={EMPTY_ANALYSIS} en={true} doc={null} jump={() => undefined} open={() => undefined} />);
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
    view = await render(<DetailsPanel title="第一卷" analysis={METRICS} en={false} doc={{ root: "managed", rel: "a.md" }} jump={(from) => jumps.push(from)} open={() => undefined} />);
    const $ = (selector: string) => view!.container.querySelector<HTMLElement>(selector)!;
    expect($(".word-total strong").textContent).toBe("24,001");
    expect([...view.container.querySelectorAll("dd")].map((dd) => dd.textContent)).toEqual(["1,234,567", "1 小时 1 分钟"]);
    const heading = $(".outline .level2");
    expect(heading.textContent).toBe("H2第一章 <i>雨</i>");
    await act(async () => heading.click());
    expect(jumps).toEqual([120]);
  });

  it("keeps the fold state across panels; outline-only starts off every time", async () => {
    const panel = <DetailsPanel title="t" analysis={EMPTY_ANALYSIS} en={false} doc={null} jump={() => undefined} open={() => undefined} />;
    view = await render(panel);
    const $ = (selector: string) => view!.container.querySelector<HTMLElement>(selector)!;
    await act(async () => $(".detail-disclosure").click());
    await act(async () => $(".outline-expand").click());
    expect($(".details").dataset.outlineOnly).toBe("true");
    await view.unmount();
    view = await render(panel);
    expect([$(".details").dataset.folded, $(".details").dataset.outlineOnly, $("#manuscript-summary").hidden]).toEqual(["true", "false", true]);
    expect(localStorage.getItem("penwick11.detailFolded")).toBe("true");
  });
});
