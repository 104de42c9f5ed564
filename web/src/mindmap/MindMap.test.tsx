// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { FakeCommands } from "../testing/fake_commands";
import { tree } from "../testing/outline_fixtures";
import { type Rendered, click_of, flush_effects, press, render } from "../testing/render";
import { changes_record, empty_changes } from "./changes";
import { MindMap } from "./MindMap";

let view: Rendered | null = null;
afterEach(async () => {
  await view?.unmount();
  view = null;
});

const SOURCE = tree("root(A(A1,A2),B)");

async function drawn(commands = new FakeCommands()) {
  commands.on("load_diagram", () => ({ revision: "r0", changes: changes_record(empty_changes()) }));
  commands.on("save_diagram", () => "r1");
  const blocked: boolean[] = [];
  view = await render(
    <MindMap source={SOURCE} scope={{ root: "managed", rel: "" }} storageKey="k" en={false} blocked={(flag) => blocked.push(flag)} jump={() => {}} call={commands.call} />,
  );
  await flush_effects();
  const $ = <T extends Element>(selector: string) => view!.container.querySelector<T>(selector)!;
  const branch = (id: string) => $(`[data-branch="${id}"]`);
  const button = (text: string) => [...view!.container.querySelectorAll("button")].find((element) => element.textContent === text)!;
  const status = () => $(".map-status").textContent;
  /** Whether the removal waits for its confirmation. */
  const asking = () => button("确认移除")?.disabled === false;
  const saved_parents = () => commands.named("save_diagram").map((args) => (args.changes as { parents: object }).parents);
  return { commands, blocked, $, branch, button, status, asking, saved_parents };
}

async function pointer(target: Element, type: string, x: number, y: number) {
  await act(async () => {
    target.dispatchEvent(new MouseEvent(type, { bubbles: true, clientX: x, clientY: y, button: 0 }));
  });
}

/** Presses on `from`, moves to `to` by (dx, dy) and releases there. */
async function drag(from: Element, to: Element, dx: number, dy: number) {
  document.elementFromPoint = () => to;
  await pointer(from, "pointerdown", 100, 100);
  await pointer(from, "pointermove", 100 + dx, 100 + dy);
  await pointer(from, "pointerup", 100 + dx, 100 + dy);
}

const selected_id = () => document.querySelector(".branch.selected")?.getAttribute("data-branch");

describe("MindMap", () => {
  it("draws the adjusted tree with the saved status once loaded", async () => {
    const { branch, status, $ } = await drawn();
    expect(status()).toBe("调整已保存到作品文件夹");
    expect(branch("root").classList.contains("origin")).toBe(true);
    expect(branch("A").getAttribute("aria-expanded")).toBe("true");
    expect($(".map-viewport svg").getAttribute("aria-label")).toBe("root");
    expect(document.querySelectorAll(".map-edge")).toHaveLength(4);
  });

  it("only selects on a drag under 6 px, moves on a longer one, never into a descendant", async () => {
    const { branch, saved_parents } = await drawn();
    await drag(branch("B"), branch("A"), 3, 4);
    expect(selected_id()).toBe("B");
    expect(saved_parents()).toEqual([]);
    await drag(branch("A"), branch("A1"), 30, 0);
    await flush_effects();
    expect(saved_parents()).toEqual([]);
    await drag(branch("B"), branch("A"), 6, 0);
    await flush_effects();
    expect(saved_parents()).toEqual([{ B: "A" }]);
  });

  it("never removes on the second click of a double click, and removes on a separate one", async () => {
    const { branch, button, asking, commands } = await drawn();
    await pointer(branch("B"), "pointerdown", 0, 0);
    await click_of(button("移除节点"), 1);
    await click_of(button("确认移除"), 2);
    await flush_effects();
    expect([branch("B") !== null, commands.named("save_diagram").length, asking()]).toEqual([true, 0, true]);
    await click_of(button("确认移除"), 1);
    await flush_effects();
    expect(commands.named("save_diagram").map((args) => (args.changes as { hidden: string[] }).hidden)).toEqual([["B"]]);
  });

  it("asks on a button of its own that takes and keeps the focus, Remove greyed meanwhile; Escape hands the focus back to Remove", async () => {
    const { branch, button, asking } = await drawn();
    await pointer(branch("B"), "pointerdown", 0, 0);
    const remove = button("移除节点");
    await click_of(remove, 1);
    const confirm = button("确认移除");
    expect([confirm === remove, remove.disabled, document.activeElement === confirm]).toEqual([false, true, true]);
    await act(async () => confirm.blur());
    await flush_effects();
    expect(document.activeElement).toBe(confirm);
    await press(confirm, "Escape");
    expect([asking(), remove.disabled, document.activeElement === remove]).toEqual([false, false, true]);
  });

  it("starts the removal over when another node is selected or Escape is pressed between the clicks", async () => {
    const { branch, button, asking, commands } = await drawn();
    await pointer(branch("B"), "pointerdown", 0, 0);
    await act(async () => button("移除节点").click());
    expect(asking()).toBe(true);
    await pointer(branch("A"), "pointerdown", 0, 0);
    expect(asking()).toBe(false);
    await act(async () => button("移除节点").click());
    await act(async () => void button("确认移除").dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));
    expect(asking()).toBe(false);
    await act(async () => button("移除节点").click());
    await act(async () => button("确认移除").click());
    await flush_effects();
    expect(commands.named("save_diagram").map((args) => (args.changes as { hidden: string[] }).hidden)).toEqual([["A"]]);
    expect(branch("A")).toBeNull();
    expect(selected_id()).toBe("root");
  });

  it("says a change past the map's size bound was not saved, and shows a reload refused for the same size as it came", async () => {
    const commands = new FakeCommands();
    const { branch, button, status, blocked } = await drawn(commands);
    commands.fail("save_diagram", "File too large (os error 27)");
    await drag(branch("B"), branch("A"), 20, 0);
    await flush_effects();
    expect(status()).toBe("导图太大（超过 8 MB），这次调整没有保存。可删去一些分支后重试。重试放弃本地调整并重载");
    expect(blocked).toEqual([true]);
    commands.fail("load_diagram", "File too large (os error 27)");
    await act(async () => button("放弃本地调整并重载").click());
    await flush_effects();
    expect(status()).toBe("File too large (os error 27)");
  });

  it("shows the conflict sentence and stays blocked; a Discard whose reload fails leaves the map unloaded and unblocked", async () => {
    const commands = new FakeCommands();
    const { branch, button, status, blocked, $ } = await drawn(commands);
    commands.fail("save_diagram", "MAP_CONFLICT");
    await drag(branch("B"), branch("A"), 20, 0);
    await flush_effects();
    expect(status()).toBe("导图文件已在别处修改。可先导出当前导图，或重新载入。重试放弃本地调整并重载");
    expect(blocked).toEqual([true]);
    commands.fail("load_diagram", "INVALID_PATH");
    await act(async () => button("放弃本地调整并重载").click());
    await flush_effects();
    expect(status()).toBe("INVALID_PATH");
    expect(blocked).toEqual([true, false]);
    expect(branch("B").getAttribute("transform")).toBe("translate(295 136)");
    expect($<HTMLInputElement>(".node-panel input").disabled).toBe(true);
    expect(button("导出导图").disabled).toBe(true);
  });
});
