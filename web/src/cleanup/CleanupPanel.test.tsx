// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { Chapter, Item } from "../client/records";
import { is_reading, set_frozen } from "../editor/editor_view";
import type { ManuscriptEditor } from "../editor/manuscript_editor";
import type { Mode } from "../editor/view_modes";
import { document_bytes } from "../testing/controller_fixture";
import { FakeCommands } from "../testing/fake_commands";
import { InProcessTidyWorker } from "../testing/in_process_tidy_worker";
import { real_editor } from "../testing/real_editor";
import { type Rendered, flush_effects, render } from "../testing/render";
import { CleanupPanel } from "./CleanupPanel";
import { apply_tidy } from "./tidy_apply";
import type { FolderTidy } from "./tidy_editor";

let view: Rendered | null = null;
let editor: ManuscriptEditor | null = null;
afterEach(async () => {
  await view?.unmount();
  editor?.destroy();
  view = null;
  editor = null;
});

const member = (rel: string): Item => ({ root: "managed", rel });

interface Panel {
  editor: ManuscriptEditor;
  workers: InProcessTidyWorker[];
  commands: FakeCommands;
  folder_calls: Chapter[][];
  mode: { value: Mode };
  rerender(en: boolean): Promise<void>;
}

/**
 * The panel over a real editor of `text`, the worker run in this process, and
 * a folder of `files` read through a fake `tidy_read`; the folder apply answers
 * `folder_failure` when set.
 */
async function panel(text: string, { files = {} as Record<string, string | Uint8Array>, folder_failure = "" } = {}): Promise<Panel> {
  editor = real_editor(text);
  const open = editor;
  const workers: InProcessTidyWorker[] = [];
  const mode = { value: "edit" as Mode };
  const commands = new FakeCommands().on("tidy_read", (args) => {
    const file = files[(args.at as Item).rel];
    return typeof file === "string" ? document_bytes(file) : file;
  });
  const folder_calls: Chapter[][] = [];
  const folder: FolderTidy = {
    members: () => Object.keys(files).map(member),
    apply: async (_editor, _previewed, chapters) => {
      folder_calls.push(chapters);
      if (folder_failure) throw new Error(folder_failure);
    },
  };
  const apply = (e: Parameters<typeof apply_tidy>[0], previewed: Parameters<typeof apply_tidy>[1], result: Parameters<typeof apply_tidy>[2]) =>
    apply_tidy(e, previewed, result, {
      session: () => open,
      mode: () => mode.value,
      enter_edit: () => (mode.value = "edit"),
      next_frame: () => undefined,
    });
  const start_worker = () => {
    const worker = new InProcessTidyWorker();
    workers.push(worker);
    return worker;
  };
  const element = (en: boolean) => (
    <CleanupPanel en={en} session={open} apply={apply} folder={folder} call={commands.call} start_worker={start_worker} />
  );
  view = await render(element(false));
  return { editor: open, workers, commands, folder_calls, mode, rerender: (en) => view?.rerender(element(en)) ?? Promise.resolve() };
}

const $ = (selector: string) => document.querySelector(selector) as HTMLElement | null;
const status = () => $(".tidy-status")?.textContent;
const footer = () => [...document.querySelectorAll<HTMLButtonElement>(".tidy-footer button")].map((button) => [button.textContent, button.disabled]);

async function click(element: HTMLElement | null) {
  if (!element) throw new Error("nothing to click");
  await act(async () => element.click());
}

async function choose(mode: string) {
  await click($(`.tidy-modes [data-mode=${mode}]`));
}

async function settle() {
  for (let i = 0; i < 5; i++) await flush_effects();
}

async function type_start(value: string) {
  const input = $(".tidy-field input") as HTMLInputElement;
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set?.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

async function set_scope(scope: string) {
  const select = $(".tidy-field select") as HTMLSelectElement;
  await act(async () => {
    select.value = scope;
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });
}

describe("previewing the open text", () => {
  it("counts the places, shows the first one, and applies them", async () => {
    const { editor } = await panel('一行\n他说"走"，又说"留"。\n');
    await choose("corner");
    await settle();
    expect([status(), $(".tidy-sample")?.textContent, footer()]).toEqual([
      "将修改 4 处",
      '第 2 行 · 他说"走"，又说"留"。 → 他说「走"，又说"留"。',
      [["取消", false], ["应用", false]],
    ]);
    expect($(".tidy-modes [data-mode=corner]")?.getAttribute("aria-pressed")).toBe("true");
    await click($(".tidy-footer .primary"));
    expect(editor.text()).toBe("一行\n他说「走」，又说「留」。\n");
    expect($(".tidy-preview")).toBeNull();
  });

  it("says when nothing needs tidying, and keeps Apply disabled", async () => {
    await panel("甲\n\n乙\n");
    await choose("blank");
    await settle();
    expect([status(), $(".tidy-sample"), footer()]).toEqual(["没有需要整理的内容。", null, [["取消", false], ["应用", true]]]);
  });

  it("refuses Apply after typing, and changes nothing", async () => {
    const { editor } = await panel('"好"');
    await choose("curly");
    await settle();
    editor.view.dispatch({ changes: { from: 3, insert: "。" } });
    await click($(".tidy-footer .primary"));
    expect([editor.text(), status(), footer()]).toEqual(['"好"。', "文稿已变化或正在输入，请刷新预览。", [["取消", false], ["刷新预览", false]]]);
    await click($(".tidy-footer .primary"));
    await settle();
    expect(status()).toBe("将修改 2 处");
  });

  it("refuses a read-only editor and leaves its view mode as it was", async () => {
    const { editor, mode } = await panel('"好"');
    mode.value = "md";
    editor.preview(true);
    await choose("corner");
    await settle();
    set_frozen(editor.view, true);
    await click($(".tidy-footer .primary"));
    expect([editor.text(), mode.value, is_reading(editor.view), status()]).toEqual(['"好"', "md", true, "文稿已变化或正在输入，请刷新预览。"]);
  });

  it("runs again when the chosen mode is pressed again or the language changes", async () => {
    const { workers, rerender } = await panel('"好"');
    await choose("corner");
    await settle();
    await choose("corner");
    await settle();
    await rerender(true);
    await settle();
    expect(workers.map((worker) => [worker.requests.length, worker.terminated])).toEqual([
      [1, true],
      [1, true],
      [1, true],
    ]);
    expect(status()).toBe("2 changes");
  });

  it.each(["", "0", "10000000", "2.5"])("checks the start %j before any worker starts", async (start) => {
    const { workers } = await panel("## 第一章");
    await choose("renumber");
    await settle();
    const started = workers.length;
    await type_start(start);
    await settle();
    expect([status(), footer()[1], workers.length]).toEqual(["请输入 1 至 9999999 的起始号。", ["刷新预览", false], started]);
    await type_start("9999999");
    await settle();
    expect([status(), $(".tidy-sample")?.textContent]).toEqual(["将修改 1 处", "第 1 行 · ## 第一章 → ## 第9999999章"]);
  });

  it("ends the worker at once on Cancel, another mode or the panel's end, and ignores its answer", async () => {
    const { workers } = await panel('"好"\n\n\n');
    await choose("corner");
    await click($(".tidy-footer button"));
    expect([workers[0].terminated, $(".tidy-preview")]).toEqual([true, null]);
    await choose("curly");
    await choose("blank");
    expect(workers[1].terminated).toBe(true);
    await settle();
    expect(status()).toBe("将修改 1 处");
    await choose("corner");
    await view?.unmount();
    view = null;
    expect(workers[3].terminated).toBe(true);
  });
});

describe("renumbering a folder", () => {
  const FIRST = "# 第一章\n# 第二章\n# 第三章\n";
  const SECOND = "正文\n## 第一章 雨\n";

  it("numbers on across the members in order and plans every member, those without changes too", async () => {
    const { folder_calls, commands } = await panel(FIRST, { files: { "卷/a.md": FIRST, "卷/b.md": SECOND, "卷/c.md": "无章" } });
    await choose("renumber");
    await set_scope("folder");
    await settle();
    expect([status(), $(".tidy-note")?.textContent, $(".tidy-sample")?.textContent]).toEqual([
      "将修改 4 处",
      "按目录顺序编号。应用前会在作品文件夹保存备份。",
      "卷/a.md · 第 1 行 · # 第一章 → # 第1章",
    ]);
    expect(commands.named("tidy_read").map((args) => (args.at as Item).rel)).toEqual(["卷/a.md", "卷/b.md", "卷/c.md"]);
    await click($(".tidy-footer .primary"));
    const revision = "0".repeat(64);
    expect(folder_calls).toEqual([
      [
        { at: member("卷/a.md"), revision, edits: [3, 9, 15].map((from, i) => ({ from, to: from + 1, text: String(i + 1) })) },
        { at: member("卷/b.md"), revision, edits: [{ from: 7, to: 8, text: "4" }] },
        { at: member("卷/c.md"), revision, edits: [] },
      ],
    ]);
    expect($(".tidy-preview")).toBeNull();
  });

  it("keeps Apply disabled when no member has a chapter heading", async () => {
    await panel("无章", { files: { "a.md": "无章", "b.md": "" } });
    await choose("renumber");
    await set_scope("folder");
    await settle();
    expect([status(), footer()[1]]).toEqual(["没有需要整理的内容。", ["应用", true]]);
  });

  it.each([
    ["CONFLICT", "文稿、目录或写入权限已变化，请核对后刷新预览。"],
    ["RECOVERY_REQUIRED", "其他程序同时修改了稿件，请核对作品目录中的 .novel/renumber-history 备份。"],
  ])("shows the text for a failed apply with %s", async (failure, text) => {
    await panel(FIRST, { files: { "a.md": FIRST }, folder_failure: failure });
    await choose("renumber");
    await set_scope("folder");
    await settle();
    await click($(".tidy-footer .primary"));
    await settle();
    expect([status(), footer()[1], ($(".cleanup-panel") as HTMLFieldSetElement).disabled]).toEqual([text, ["刷新预览", false], false]);
  });

  it("fails the preview on a member that is not UTF-8", async () => {
    await panel(FIRST, { files: { "a.md": FIRST, "b.md": Uint8Array.from([...document_bytes(""), 0xff, 0xfe]) } });
    await choose("renumber");
    await set_scope("folder");
    await settle();
    expect(status()).toBe("预览失败，请重试。");
  });

  it("drops a superseded run that is still reading its members", async () => {
    const { commands, workers } = await panel(FIRST, { files: { "a.md": FIRST, "b.md": SECOND } });
    await choose("renumber");
    await settle();
    commands.hold("tidy_read");
    await set_scope("folder");
    await settle();
    expect(status()).toBe("正在预览…");
    await choose("corner");
    await settle();
    expect(status()).toBe("没有需要整理的内容。");
    commands.release("tidy_read", () => document_bytes(FIRST));
    await settle();
    expect([status(), workers[1].terminated, workers[1].requests]).toEqual(["没有需要整理的内容。", true, []]);
  });
});
