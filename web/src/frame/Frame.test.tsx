// @vitest-environment jsdom
import { act, createRef } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_PREFS } from "../client/prefs";
import type { PageLoad } from "../testing/controller_fixture";
import { MemoryStore } from "../testing/memory_store";
import { use_root_changes } from "../testing/frame_view";
import { type Rendered, render } from "../testing/render";
import { type RootFixture, started } from "../testing/root_fixture";
import { Frame } from "./Frame";

let view: Rendered | null = null;
afterEach(async () => {
  await view?.unmount();
  view = null;
  vi.useRealTimers();
});

/** The frame of a root with stored preferences, drawn again on every change. */
async function frame(
  prefs: Partial<typeof DEFAULT_PREFS> = {},
  load?: PageLoad,
): Promise<{ h: RootFixture; $: (selector: string) => Element | null }> {
  const h = await started({ store: new MemoryStore({ "penwick11.prefs": JSON.stringify(prefs) }), load });
  view = await render(<Subscribed h={h} />);
  return { h, $: (selector) => view!.container.querySelector(selector) };
}

/** Draws the frame again on every change of the root or the controller, as the page's root does. */
function Subscribed({ h }: { h: RootFixture }) {
  use_root_changes(h);
  return <Frame root={h.root} host={createRef<HTMLDivElement>()} />;
}

const act_on = (step: () => void) => act(async () => step());

describe("Frame", () => {
  it("shows the icon rail while the sidebar is off, and its Show library brings the sidebar back", async () => {
    const { $ } = await frame({ left: false });
    expect($("#sidebar")?.className).toBe("sidebar icon-rail");
    expect($(".tree")).toBeNull();
    expect($(".column-divider[aria-controls=sidebar]")).toBeNull();
    await act_on(() => ($(".rail-library") as HTMLButtonElement).click());
    expect($("#sidebar")?.className).toBe("sidebar");
    expect($(".tree")).not.toBeNull();
  });

  it("hides both side columns in focus mode until an inline name form needs the sidebar", async () => {
    const { h, $ } = await frame();
    expect($(".column-divider[aria-controls=sidebar]")).not.toBeNull();
    await act_on(() => h.root.set_prefs({ focus: true }));
    expect([$("#sidebar"), $("#middle"), $(".workbench")?.getAttribute("data-focus")]).toEqual([null, null, "true"]);
    await act_on(() => h.root.new_folder_here());
    expect($("#sidebar .inline-name")).not.toBeNull();
    expect($(".column-divider[aria-controls=sidebar]")).toBeNull();
    await act_on(() => (document.activeElement as HTMLElement).dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));
    expect($("#sidebar")).toBeNull();
  });

  it("tells the save state in English and offers a copy and a reload only while a failed save holds unsaved text", async () => {
    // Frames counted by hand: on a loaded machine two real ones can pass within one step.
    vi.useFakeTimers({ toFake: ["requestAnimationFrame", "cancelAnimationFrame"] });
    const next_frames = () => act_on(() => void vi.advanceTimersToNextFrame().advanceTimersToNextFrame());
    const { h, $ } = await frame({ en: true });
    await next_frames();
    await act_on(() => h.editors[0].options.hooks.status("saving"));
    // Drawn two frames later, apart from the key that came with it.
    expect($(".save-state")?.textContent).toBe("Saved");
    await next_frames();
    expect($(".save-state")?.textContent).toBe("Saving…");
    const editor = h.editors[0];
    const offered = () => [...$(".error-banner")!.querySelectorAll("button")].map((button) => button.textContent);
    // A refused import while typing: the editor holds unsaved text, but its saving did not fail.
    editor.dirty = true;
    await act_on(() => h.controller.setError("IMPORT_FORMAT"));
    expect(offered()).toEqual(["×"]);
    editor.save_failed = true;
    await act_on(() => h.controller.setError("READ_ONLY"));
    expect(offered()).toEqual(["Save a copy", "Reload", "×"]);
    expect($(".error-banner p")?.textContent).toBe("This manuscript is read-only. Save your edits as a copy.");
    // A save that then succeeds (Ctrl+S) takes the offers away with its status alone.
    editor.dirty = false;
    editor.save_failed = false;
    await act_on(() => editor.options.hooks.status("saved"));
    expect(offered()).toEqual(["×"]);
    editor.save_failed = true;
    await act_on(() => h.controller.setError("CONFLICT"));
    expect(offered()).toEqual(["×"]);
  });

  it("has the editor measure its lines again when the text's layout changes, and not for other preferences", async () => {
    const { h } = await frame();
    const measures = () => h.editors[0].log.filter(([name]) => name === "measure").length;
    const before = measures();
    await act_on(() => h.root.set_prefs({ dark: true }));
    expect(measures()).toBe(before);
    for (const fields of [{ size: 24 }, { leading: 2.2 }, { gap: 12 }, { width: 600 }, { indent: 2 }]) await act_on(() => h.root.set_prefs(fields));
    expect(measures()).toBe(before + 5);
  });

  it("tells after a restart, in the interface language and above a failure's banner, that the last typing may be missing", async () => {
    const { h, $ } = await frame({}, { restarted: true, session: new MemoryStore() });
    const notices = () => [...view!.container.querySelectorAll("[role=alert] p")].map((p) => p.textContent);
    expect(notices()).toEqual(["窗口已重新启动。最后片刻输入的文字可能缺失。"]);
    await act_on(() => h.root.set_prefs({ en: true }));
    await act_on(() => h.controller.setError("CONFLICT"));
    expect(notices()).toEqual([
      "The window restarted. What you typed in the last moments may be missing.",
      "The manuscript changed on disk. Your edits are still in the editor.",
    ]);
    await act_on(() => ($(".restart-notice button[aria-label=Dismiss]") as HTMLButtonElement).click());
    expect(notices()).toEqual(["The manuscript changed on disk. Your edits are still in the editor."]);
  });

  it("names the manuscript a restart read again from disk, in both languages", async () => {
    const session = new MemoryStore({ "penwick.open-document": '["managed","卷一/第一章.md"]' });
    const { h, $ } = await frame({}, { restarted: true, session });
    const notice = () => $(".restart-notice p")?.textContent;
    expect(notice()).toBe("窗口已重新启动，《第一章.md》已从磁盘重新读取。最后片刻输入的文字可能缺失。");
    await act_on(() => h.root.set_prefs({ en: true }));
    expect(notice()).toBe("The window restarted and read “第一章.md” again from disk. What you typed in the last moments may be missing.");
  });

  it("shows each statistics answer in the details panel, which follows the statistics on its own", async () => {
    const { h, $ } = await frame({ details: true });
    const heading = { from: 0, line: 1, level: 2, title: "第一章" };
    await act_on(() => h.editors[0].options.hooks.analysis({ words: 12_345, characters: 20_000, lines: 3, headings: [heading] }));
    expect([$(".word-total strong")?.textContent, $(".outline .level2")?.textContent]).toEqual(["12,345", "H2第一章"]);
  });

  it("outline-only hides the middle head until it is undone or the details come up anew", async () => {
    const { h, $ } = await frame({ details: true });
    const expand = () => act_on(() => ($(".outline-expand") as HTMLButtonElement).click());
    const shown = () => [$(".middle-head") !== null, $(".detail-disclosure") !== null, $(".details")?.getAttribute("data-outline-only")];
    expect(shown()).toEqual([true, true, "false"]);
    await expand();
    expect(shown()).toEqual([false, false, "true"]);
    await expand();
    expect(shown()).toEqual([true, true, "false"]);
    await expand();
    await act_on(() => h.root.show_segment(false));
    await act_on(() => h.root.show_segment(true));
    expect(shown()).toEqual([true, true, "false"]);
  });

  it("keeps the editor host when the document closes and shows the prompt instead", async () => {
    const { h, $ } = await frame();
    const host = $(".editor-host");
    await act_on(() => void h.controller.apply({ tree: { roots: h.controller.tree.roots.map((root) => ({ ...root, nodes: [] })) }, selection: null }));
    expect([$(".editor-host"), $(".empty-editor kbd")?.textContent, $(".save-state")?.textContent]).toEqual([host, "Ctrl+N", ""]);
  });
  it("drops the mode tabs, typesetting and save state while a page or search is open, and the middle tool closes the search", async () => {
    const { h, $ } = await frame({ en: true });
    h.views.add("settings").add("search");
    const bar = () => [$(".format-tabs button"), $("[aria-controls=type-inspector]"), $(".save-state")?.textContent];
    expect(bar()[2]).toBe("Saved");
    await act_on(() => h.root.open_page("settings"));
    expect([...bar(), ($(".editor-host") as HTMLElement).hidden, $(".tree-row[aria-selected=true]")]).toEqual([null, null, "", true, null]);
    await act_on(() => h.root.set_prefs({ middle: false }));
    await act_on(() => h.root.open_page("search"));
    expect($("#middle")?.className).toBe("middle searching");
    await act_on(() => ($("[aria-label='Toggle manuscript list']") as HTMLButtonElement).click());
    expect([h.root.state.page, $("#middle"), h.root.state.prefs.middle]).toEqual([null, null, false]);
    expect($(".tree-row[aria-selected=true]")).not.toBeNull();
  });
});
