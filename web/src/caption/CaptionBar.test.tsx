// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { FakeCommands } from "../testing/fake_commands";
import { type Rendered, flush_effects, press, render } from "../testing/render";
import { CaptionBar, type CaptionDeps } from "./CaptionBar";

interface Setup {
  view: Rendered;
  commands: FakeCommands;
  errors: string[];
  resize: () => Promise<void>;
  /** Answers the nth pair of window-state questions (one is asked at creation, one after each resize). */
  answer: (pair: number, maximized: boolean, fullscreen: boolean) => void;
}

async function setup(): Promise<Setup> {
  const commands = new FakeCommands().on("titlebar_menu", () => null).on("window_action", () => null);
  const errors: string[] = [];
  const questions = new Map<string, ((value: unknown) => void)[]>([
    ["is_maximized", []],
    ["is_fullscreen", []],
  ]);
  let resized = () => undefined as void;
  const deps: CaptionDeps = {
    call: commands.call,
    window_operation: (operation) => new Promise((resolve) => questions.get(operation)?.push(resolve)),
    listen: (_, handler) => {
      resized = handler;
      return () => undefined;
    },
  };
  const view = await render(<CaptionBar en={false} onError={(text) => errors.push(text)} deps={deps} />);
  return {
    view,
    commands,
    errors,
    resize: () => act(async () => resized()),
    answer: (pair, maximized, fullscreen) => {
      questions.get("is_maximized")?.[pair](maximized);
      questions.get("is_fullscreen")?.[pair](fullscreen);
    },
  };
}

const buttons = (view: Rendered) => [...view.container.querySelectorAll<HTMLButtonElement>("[role=menuitem]")];
const labels = (view: Rendered) => [...view.container.querySelectorAll("button")].map((button) => button.getAttribute("aria-label") ?? button.textContent);

let current: Setup | null = null;
afterEach(async () => {
  await current?.view.unmount();
  current = null;
});

describe("CaptionBar", () => {
  it("moves the focus into the bar on F10 and back on a second F10", async () => {
    current = await setup();
    const field = document.createElement("input");
    document.body.append(field);
    field.focus();
    const first = await press(field, "F10");
    expect(first.defaultPrevented).toBe(true);
    expect(document.activeElement).toBe(buttons(current.view)[0]);
    await press(document.activeElement!, "F10");
    expect(document.activeElement).toBe(field);
    expect((await press(field, "F10", { shiftKey: true })).defaultPrevented).toBe(false);
    field.remove();
  });

  it("rings the arrow keys around the five menus and gives the focus back on Escape", async () => {
    current = await setup();
    const [brand, , , , help] = buttons(current.view);
    brand.focus();
    await press(brand, "ArrowLeft");
    expect(document.activeElement).toBe(help);
    await press(help, "ArrowRight");
    expect(document.activeElement).toBe(brand);
    expect((await press(brand, "Enter")).defaultPrevented).toBe(false);
    await press(brand, "Escape");
    expect(document.activeElement).not.toBe(brand);
  });

  it("shows a menu as expanded until its popup has closed, and reports a failure", async () => {
    current = await setup();
    const file = buttons(current.view)[1];
    current.commands.hold("titlebar_menu");
    await press(file, "ArrowDown");
    expect(file.getAttribute("aria-expanded")).toBe("true");
    expect(current.commands.named("titlebar_menu")).toEqual([{ id: "file", x: 0, y: 0 }]);
    current.commands.release("titlebar_menu", () => {
      throw new Error("MENU_UNAVAILABLE");
    });
    await flush_effects();
    expect([file.getAttribute("aria-expanded"), current.errors]).toEqual(["false", ["MENU_UNAVAILABLE"]]);
  });

  it("follows only the latest window state and disappears in full screen", async () => {
    current = await setup();
    await current.resize();
    current.answer(1, true, false);
    current.answer(0, false, false);
    await flush_effects();
    expect(labels(current.view)).toContain("还原");
    await current.resize();
    current.answer(2, false, true);
    await flush_effects();
    expect(current.view.container.querySelector(".win-caption")).toBeNull();
  });
});
