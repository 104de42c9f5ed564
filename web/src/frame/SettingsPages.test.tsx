// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { Prefs } from "../client/prefs";
import { library_tree, outcome_of, settled } from "../testing/controller_fixture";
import { use_root_changes } from "../testing/frame_view";
import { type Rendered, render } from "../testing/render";
import { type RootFixture, started } from "../testing/root_fixture";
import type { PageKind } from "../workbench/root_state";
import { SettingsPages } from "./SettingsPages";

let view: Rendered | null = null;
afterEach(async () => {
  await view?.unmount();
  view = null;
});

function Subscribed({ h }: { h: RootFixture }) {
  use_root_changes(h);
  return <SettingsPages root={h.root} />;
}

async function page(kind: PageKind, { open = true } = {}): Promise<RootFixture> {
  const h = await started({ open });
  for (const built of ["settings", "guide", "keys", "inspector"] as const) h.views.add(built);
  h.root.open_page(kind);
  view = await render(<Subscribed h={h} />);
  return h;
}

const all = (selector: string) => [...(view?.container.querySelectorAll<HTMLElement>(selector) ?? [])];
const texts = (selector: string) => all(selector).map((element) => element.textContent);
const button = (text: string) => all("button").find((element) => element.textContent === text) as HTMLButtonElement;
const click = (element: HTMLElement) => act(async () => element.click());

describe("settings page", () => {
  it.each([
    ["深夜", { dark: true }],
    ["白天", { dark: false }],
    ["English", { en: true }],
    ["中文", { en: false }],
    ["大号", { uiSize: "large" }],
    ["标准", { uiSize: "standard" }],
  ] as [string, Partial<Prefs>][])("%s sets its one field and is shown pressed", async (label, fields) => {
    const h = await page("settings");
    const before = h.root.state.prefs;
    await click(button(label));
    expect(h.root.state.prefs).toEqual({ ...before, ...fields });
    const pressed = all('[aria-pressed="true"]').map((element) => element.textContent);
    expect(pressed).toContain(label);
  });

  it("turns English at once, with the language buttons the same in both languages", async () => {
    await page("settings");
    expect(texts(".setting-segments")[1]).toBe("中文English");
    await click(button("English"));
    expect(texts("h1")).toEqual(["Settings"]);
    expect(texts(".general-row > span")).toEqual(["Appearance", "Interface language", "Interface text", "Writing view"]);
    expect(texts(".setting-segments")[1]).toBe("中文English");
  });

  it("shows the library path as text, and an empty one before the first tree", async () => {
    const h = await page("settings", { open: false });
    expect(texts(".path-setting code")).toEqual([""]);
    h.controller.tree = { roots: [{ ...library_tree().roots[0], path: "/home/me/<b>稿</b>" }] };
    await act(async () => h.root.set_filter(""));
    expect(all(".path-setting code")[0].innerHTML).toBe("/home/me/&lt;b&gt;稿&lt;/b&gt;");
  });

  it("Migrate keeps the page when cancelled and closes it when a folder was chosen", async () => {
    const h = await page("settings", { open: false });
    await click(button("迁移…"));
    await settled(h.controller);
    expect(h.commands.calls.filter((call) => call.name === "pick_folder").map((call) => call.args)).toEqual([{ action: "migrate", en: false }]);
    expect(h.root.state.page).toBe("settings");
    h.commands.on("pick_folder", () => outcome_of(null, library_tree("a.md")));
    await click(button("迁移…"));
    await settled(h.controller);
    expect(h.root.state.page).toBeNull();
  });

  it("opens the typesetting panel in place of the page", async () => {
    const h = await page("settings");
    await click(all(".open-typeset")[0]);
    expect([h.root.state.page, h.root.state.inspector]).toEqual([null, true]);
  });
});

describe("help pages", () => {
  it("lists the keys as this desktop writes them", async () => {
    await page("keys");
    const rows = all(".setting").map((row) => [row.querySelector("span")?.textContent, row.querySelector("kbd")?.textContent]);
    expect(rows).toContainEqual(["搜索文稿箱", "Ctrl+Shift+F"]);
    expect(rows).toContainEqual(["设置", "Ctrl+,"]);
    expect(rows).toContainEqual(["全屏", "F11"]);
    expect(rows).toHaveLength(10);
    expect(texts("kbd").join(" ")).not.toContain("⌘");
  });

  it("shows the guide in the interface language with Ctrl+N", async () => {
    const h = await page("guide");
    expect(texts("p")[0]).toContain("按 Ctrl+N 即可开始");
    await act(async () => h.root.set_prefs({ en: true }));
    expect(texts("h1")).toEqual(["User Guide"]);
    expect(texts("p")[0]).toContain("press Ctrl+N to begin");
  });
});
