// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { Item } from "../client/records";
import { changes_record, empty_changes } from "../mindmap/changes";
import { FakeCommands } from "../testing/fake_commands";
import { entry } from "../testing/outline_fixtures";
import { type Rendered, flush_effects, render } from "../testing/render";
import { type LeaveGuard, OutlinePage, type OutlinePageProps } from "./OutlinePage";

let view: Rendered | null = null;
let host: HTMLElement | null = null;
afterEach(async () => {
  await view?.unmount();
  host?.remove();
  view = null;
});

const OPEN = entry("正文.md", [["第一章", 2, 10], ["第二章", 2, 20], ["第三章 雪", 2, 30]], "正文", 100);
const OTHER = entry("外传.md", [["第一章 起", 2, 0], ["第二章", 2, 50]], "外传", 80);
const WORKSPACE = { roots: [{ id: "managed", path: "/w", managed: true, peer: false, online: true, warning: null, nodes: [] }] };

function commands(): FakeCommands {
  return new FakeCommands()
    .on("book_outline", () => [OPEN, OTHER])
    .on("chapter_outline", (args) => [{ from: args.from as number, title: "一行" }])
    .on("load_diagram", () => ({ revision: null, changes: changes_record(empty_changes()) }))
    .on("save_diagram", () => "r1");
}

async function page(fields: Partial<OutlinePageProps> = {}, fake = commands()) {
  host = document.createElement("div");
  document.body.append(host);
  const log: string[] = [];
  let guard: LeaveGuard | null = null;
  view = await render(
    <OutlinePage
      start="outline"
      contextHost={host}
      setLeaveGuard={(next) => (guard = next)}
      scope={{ root: "managed", rel: "" }}
      doc={OPEN.at}
      caret={35}
      workspace={WORKSPACE}
      en={false}
      flush={async () => void log.push("flush")}
      jump={async (node) => void log.push(`jump ${node.label}`)}
      close={() => log.push("close")}
      call={fake.call}
      {...fields}
    />,
  );
  await flush_effects();
  const all = (selector: string) => [...document.querySelectorAll<HTMLElement>(selector)];
  const button = (text: string) => all("button").find((element) => element.textContent === text)!;
  const click = async (element: HTMLElement) => {
    await act(async () => element.click());
    await flush_effects();
  };
  const labels = () => all(".book-outline-row .outline-go").map((element) => element.textContent);
  const ranges = () => fake.named("chapter_outline").map((args) => [(args.at as Item).rel, args.from, args.to]);
  return { fake, log, guard: () => guard, all, button, click, labels, ranges };
}

async function type_into(input: HTMLInputElement, text: string) {
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

describe("OutlinePage", () => {
  it("opens the chapter tab on the caret's chapter, then on another manuscript's heading at 0", async () => {
    const { button, click, ranges } = await page({ start: "chapter" });
    expect(ranges()).toEqual([["正文.md", 30, 100]]);
    await click(button("外传外传.md"));
    expect(ranges().at(-1)).toEqual(["外传.md", 0, 50]);
    expect(document.querySelector('[role="tab"][aria-selected="true"]')?.textContent).toBe("章节导图");
  });

  it("shows the whole manuscript when the caret stands before the first heading", async () => {
    const { ranges } = await page({ start: "chapter", caret: 3 });
    expect(ranges()).toEqual([["正文.md", 0, 100]]);
  });

  it("filters the outline by label and by the manuscript chosen in the middle column", async () => {
    const { all, button, click, labels } = await page();
    expect(document.querySelector(".atlas-summary")?.textContent).toBe("2 篇文稿 · 200 字");
    await type_into(all("input[aria-label='筛选全书大纲']")[0] as HTMLInputElement, "第一章");
    expect(labels()).toEqual(["第一章", "第一章 起"]);
    await click(button("外传外传.md"));
    expect(labels()).toEqual(["外传", "第一章 起", "第二章"]);
    await click(button("全部卷章文稿箱"));
    expect(labels()).toHaveLength(7);
  });

  it("goes to an entry through the jump, then closes; a failed jump stays with its message", async () => {
    const { all, click, log } = await page();
    await click(all(".outline-go")[1]);
    expect(log).toEqual(["flush", "jump 第一章", "close"]);
    await view!.unmount();
    host!.remove();
    const failing = await page({ jump: async () => Promise.reject(new Error("书稿已变化，请重新生成大纲。")) });
    await failing.click(failing.all(".outline-go")[1]);
    expect(document.querySelector(".atlas-error")?.textContent).toBe("书稿已变化，请重新生成大纲。");
  });

  it("holds the back button while the map saves and closes when the save completes", async () => {
    const fake = commands();
    const { all, button, click, log, guard } = await page({}, fake);
    await click(button("全书导图"));
    fake.hold("save_diagram");
    await act(async () => all(".branch")[1].dispatchEvent(new MouseEvent("pointerdown", { bubbles: true, button: 0 })));
    await click(button("移除节点"));
    await click(button("确认移除"));
    expect(all('[role="tab"]').every((tab) => (tab as HTMLButtonElement).disabled)).toBe(true);
    await click(button("返回文稿"));
    expect(log).not.toContain("close");
    await act(async () => fake.release("save_diagram", () => "r1"));
    await flush_effects();
    expect(log.filter((step) => step !== "flush")).toEqual(["close"]);
    expect(guard()).not.toBeNull();
  });
});
