// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { type Rendered, render } from "../testing/render";
import { WordPreview } from "./WordPreview";
import { open_preview } from "../testing/preview_fixture";

beforeAll(() => {
  globalThis.ResizeObserver ??= class {
    observe() {}
    disconnect() {}
    unobserve() {}
  } as unknown as typeof ResizeObserver;
});
beforeEach(() => vi.useFakeTimers());
afterEach(async () => {
  await shown?.unmount();
  shown = null;
  vi.useRealTimers();
});

let shown: Rendered | null = null;

async function show(count: number, fail?: [string, string]) {
  const preview = open_preview(count, 0, false);
  if (fail) preview.commands.fail(...fail);
  shown = await render(<WordPreview model={preview.model} en={false} />);
  await act(() => vi.advanceTimersByTimeAsync(100));
  return { ...preview, container: shown.container };
}

const button = (container: HTMLElement, selector: string) => container.querySelector<HTMLButtonElement>(selector)!;

describe("WordPreview", () => {
  it("shows a one-page manuscript with a page count of 1 and both page buttons disabled", async () => {
    const { container } = await show(1);
    expect(container.querySelector(".page-total")?.textContent).toBe("/ 1");
    expect([button(container, "[data-page-action=prev]").disabled, button(container, "[data-page-action=next]").disabled]).toEqual([true, true]);
    expect(container.querySelectorAll(".paper-frame")).toHaveLength(1);
    expect(container.querySelector(".word-paper")?.getAttribute("aria-label")).toBe("第 1 页");
    expect(container.querySelector(".word-preview")?.getAttribute("data-ready")).toBe("true");
  });

  it("draws only the frames of the batch and pages on with ArrowRight", async () => {
    const { container, model } = await show(40);
    expect([...container.querySelectorAll(".paper-frame")].map((frame) => frame.getAttribute("data-page"))).toEqual(["1", "2", "3"]);
    const stage = container.querySelector<HTMLElement>(".word-stage")!;
    const key = new KeyboardEvent("keydown", { key: "ArrowRight", bubbles: true, cancelable: true });
    await act(async () => {
      stage.dispatchEvent(key);
      await vi.advanceTimersByTimeAsync(0);
    });
    expect([key.defaultPrevented, model.page, container.querySelector<HTMLInputElement>("[aria-label=跳转到页]")?.value]).toEqual([true, 1, "2"]);
    expect(button(container, "[data-page-action=prev]").disabled).toBe(false);
  });

  it("replaces the sheets by the failure and its Retry", async () => {
    const { container, commands } = await show(3, ["prepare_word", "CONFLICT"]);
    expect(container.querySelector("[role=alert]")?.textContent).toBe("预览读取失败。 CONFLICT 重试");
    expect(button(container, ".page-edit").disabled).toBe(true);
    commands.on("prepare_word", () => ({ flow: [0, 1], geometry: { width: 794, height: 1123, marginX: 0, marginY: 64, sizes: [19] }, starts: [0] }));
    await act(async () => {
      button(container, "[role=alert] button").click();
      await vi.advanceTimersByTimeAsync(100);
    });
    expect(container.querySelector("[role=alert]")).toBeNull();
    expect(commands.named("prepare_word")).toHaveLength(2);
  });
});
