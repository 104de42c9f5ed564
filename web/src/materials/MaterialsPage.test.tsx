// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { Change, Materials } from "../client/records";
import { type FrameView, frame_view } from "../testing/frame_view";
import { library_tree, outcome_of } from "../testing/controller_fixture";
import { MemoryStore } from "../testing/memory_store";
import { click_of, flush_effects } from "../testing/render";
import { started } from "../testing/root_fixture";
import { draft_key } from "./idea_draft";

let shown: FrameView | null = null;
afterEach(async () => {
  await shown?.view.unmount();
  shown = null;
});

const MARKUP = "<img src=x onerror=alert(1)>&amp;";

/** A key pressed where the focus is, as a stray key would be. */
async function key(name: string) {
  await act(async () => void document.activeElement?.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true })));
  await flush_effects();
}
const PAGE = 16384;

/** The frame with a materials page open over a library whose materials are given. */
async function opened(kind: "notes" | "tags" | "trash", fields: Partial<Materials>, store = new MemoryStore()) {
  const h = await started({ store });
  for (const name of ["notes", "tags", "trash"] as const) h.views.add(name);
  const materials: Materials = { notes: [], tags: {}, trash: {}, revision: "r".repeat(64), ...fields };
  h.commands.on("materials", () => structuredClone(materials));
  shown = await frame_view(h);
  await act(async () => h.root.open_page(kind));
  await flush_effects();
  const { $, $$, click } = shown;
  const button = (text: string) => $$("button").find((candidate) => candidate.textContent === text);
  return { h, $, $$, click, button };
}

type Page = Awaited<ReturnType<typeof opened>>;

describe("trash page", () => {
  const trash = { k1: "卷一/长稿.md", k2: "旧稿", k3: `卷二/${MARKUP}.md`, k4: "空白.md" };
  const answers: Record<string, Record<number, unknown>> = {
    k1: { 0: { text: "一页", next: PAGE, folder: false }, [PAGE]: { text: "二页", next: 2 * PAGE, folder: false }, [2 * PAGE]: { text: "三页", next: null, folder: false } },
    k2: { 0: { text: "第一章.md\n第二章.md", next: null, folder: true } },
    k4: { 0: { text: "", next: null, folder: false } },
  };

  async function trash_page() {
    const page = await opened("trash", { trash });
    page.h.commands.on("trash_preview", (args) => {
      const answer = answers[args.key as string]?.[args.offset as number];
      if (!answer) throw new Error("not UTF-8");
      return answer;
    });
    return page;
  }

  it("pages a file on a stack of offsets, and shows a folder, an empty file and an unreadable one", async () => {
    const { $, $$, click, button, h } = await trash_page();
    const entries = $$(".trash-entry");
    expect(entries.map((entry) => entry.querySelector(".trash-rel")?.textContent)).toEqual(Object.values(trash));
    expect($("img")).toBeNull();
    await click(entries[0]);
    expect(entries[0].getAttribute("aria-expanded")).toBe("true");
    expect([$(".trash-text")?.textContent, $(".trash-page-number")?.textContent]).toEqual(["一页", "1"]);
    expect(button("上一页")?.hasAttribute("disabled")).toBe(true);
    await click(button("下一页"));
    await click(button("下一页"));
    expect([$(".trash-text")?.textContent, $(".trash-page-number")?.textContent]).toEqual(["三页", "3"]);
    expect(button("下一页")?.hasAttribute("disabled")).toBe(true);
    await click(button("上一页"));
    expect([$(".trash-text")?.textContent, $(".trash-page-number")?.textContent]).toEqual(["二页", "2"]);
    expect(h.commands.named("trash_preview").map((args) => args.offset)).toEqual([0, PAGE, 2 * PAGE, PAGE]);

    await click(entries[1]);
    expect([$(".trash-caption")?.textContent, $(".trash-text")?.textContent, $(".trash-paging")]).toEqual(["文件夹内容", "第一章.md\n第二章.md", null]);
    await click(entries[3]);
    expect($(".trash-empty")?.textContent).toBe("空白文稿");
    await click(entries[2]);
    expect($(".trash-failed")?.textContent).toBe("无法读取此项目。");
    expect(button("清空废纸篓")?.hasAttribute("disabled")).toBe(false);
  });

  it("drops a preview answer that arrives after another entry was chosen", async () => {
    const { $, $$, click, h } = await trash_page();
    h.commands.hold("trash_preview");
    await click($$(".trash-entry")[0]);
    await click($$(".trash-entry")[1]);
    h.commands.release("trash_preview", () => answers.k1[0]);
    await flush_effects();
    expect($(".trash-text")?.textContent).toBe("第一章.md\n第二章.md");
  });

  it("restores without leaving the page or opening what came back", async () => {
    const { $$, click, button, h } = await trash_page();
    const reads = h.commands.named("read_document").length;
    await click($$(".trash-line")[1].querySelector("button:nth-of-type(2)") as HTMLElement);
    expect(h.commands.named("mutate").map((args) => args.op as Change).at(-1)).toEqual({ kind: "restore", root: "managed", key: "k2" });
    expect(h.root.state.materials).toBe("trash");
    expect(h.commands.named("read_document").length).toBe(reads);
    expect(button("清空废纸篓")).toBeDefined();
  });

  it("lists what the tree trashes while it is open, and loads once after its own restore", async () => {
    const { $, $$, click, h } = await opened("trash", {});
    expect($(".materials-empty")?.textContent).toBe("废纸篓为空。");
    h.commands.on("materials", () => ({ notes: [], tags: {}, trash: { k9: "卷一/第一章.md" }, revision: "s".repeat(64) }));
    // Every answer of the native side is a new tree.
    h.commands.on("mutate", () => outcome_of(null, library_tree("写给用户的一封信.md", "卷一/")));
    await act(async () => void h.controller.mutate({ kind: "trash", at: { root: "managed", rel: "卷一/第一章.md" } }));
    await flush_effects();
    expect($$(".trash-rel").map((rel) => rel.textContent)).toEqual(["卷一/第一章.md"]);

    const loads = h.commands.named("materials").length;
    await click($$(".trash-line")[0].querySelector("button:nth-of-type(2)") as HTMLElement);
    await flush_effects();
    expect(h.commands.named("materials").length).toBe(loads + 1);
  });

  it("asks before a permanent deletion from the middle column's list", async () => {
    const { $, $$, click, h } = await trash_page();
    const removes = $$(".context-remove");
    expect(removes.map((remove) => remove.getAttribute("aria-label"))[0]).toBe("彻底删除 · 长稿.md");
    await click(removes[0]);
    expect($(".purge-confirm p")?.textContent).toBe("彻底删除「卷一/长稿.md」？");
    expect(removes.every((remove) => remove.hasAttribute("disabled"))).toBe(true);
    await click($$(".purge-confirm button")[1]);
    expect(h.commands.named("mutate").at(-1)?.op).toEqual({ kind: "purgeTrash", root: "managed", keys: ["k1"], revision: "r".repeat(64) });
  });

  it.each([
    ["Empty Trash", (page: Page) => page.button("清空废纸篓")],
    ["a row's Delete permanently", (page: Page) => page.$$(".trash-line")[1].querySelectorAll("button")[2] as HTMLElement],
    ["the middle column's remove", (page: Page) => page.$$(".context-remove")[0]],
  ])("starts on Cancel when %s asks, so Enter deletes nothing; Escape cancels", async (_, asker) => {
    const page = await trash_page();
    const mutations = page.h.commands.named("mutate").length;
    await page.click(asker(page));
    expect(document.activeElement?.textContent).toBe("取消");
    await key("Enter");
    expect(page.h.commands.named("mutate").length).toBe(mutations);
    await key("Escape");
    expect(page.$(".purge-confirm")).toBeNull();
    expect(page.h.commands.named("mutate").length).toBe(mutations);
  });
});

/** The browser shows `value` in the field, as typing or an input method's composition does. */
async function show(field: HTMLInputElement | HTMLTextAreaElement, value: string, composition?: "compositionstart" | "compositionend") {
  await act(async () => {
    if (composition === "compositionstart") field.dispatchEvent(new CompositionEvent(composition, { bubbles: true }));
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), "value")!.set!.call(field, value);
    field.dispatchEvent(new InputEvent("input", { bubbles: true, isComposing: composition !== undefined }));
    if (composition === "compositionend") field.dispatchEvent(new CompositionEvent(composition, { bubbles: true }));
  });
}

describe("tags page", () => {
  it("keeps a word composed while a tag goes in, and takes only the tag off the field once the word is committed", async () => {
    const { $, h } = await opened("tags", {});
    const field = $(".tag-form input") as HTMLInputElement;
    await show(field, "北京");
    h.commands.hold("mutate");
    await act(async () => void field.form?.requestSubmit());
    await show(field, "北京gu", "compositionstart");
    // Return in the field submits only while Add is enabled.
    expect(field.form?.querySelector("button")?.disabled).toBe(false);
    h.commands.on("materials", () => ({ notes: [], tags: { "写给用户的一封信.md": ["北京"] }, trash: {}, revision: "r".repeat(64) }));
    h.commands.release("mutate", () => outcome_of(null, library_tree("写给用户的一封信.md")));
    await flush_effects();
    expect(h.commands.named("mutate").at(-1)?.op).toEqual({ kind: "tag", at: { root: "managed", rel: "写给用户的一封信.md" }, tag: "北京", remove: false });
    expect($(".tagged-row .chip")?.textContent).toBe("北京 ×");
    expect(field.value).toBe("北京gu");
    await show(field, "北京故事", "compositionend");
    expect(field.value).toBe("故事");
  });
});

describe("confirming a deletion", () => {
  const revision = "r".repeat(64);
  const trash = { k1: "旧稿.md", k2: "草稿.md" };
  it.each<[string, "notes" | "trash", Partial<Materials>, string, Change]>([
    ["an idea", "notes", { notes: ["第一个", "第二个"] }, "删除", { kind: "note", root: "managed", index: 0, expected: "第一个" }],
    ["the whole trash", "trash", { trash }, "清空废纸篓", { kind: "purgeTrash", root: "managed", keys: ["k1", "k2"], revision }],
    ["one trash entry", "trash", { trash }, "彻底删除", { kind: "purgeTrash", root: "managed", keys: ["k1"], revision }],
  ])("of %s takes no click that ends a double click, and a single click", async (_, kind, fields, asker, change) => {
    const page = await opened(kind, fields);
    const mutations = page.h.commands.named("mutate").length;
    await page.click(page.button(asker));
    const confirm = page.$("button.danger") as HTMLElement;
    await click_of(confirm, 2);
    await click_of(confirm, 3);
    await flush_effects();
    expect(page.h.commands.named("mutate").length).toBe(mutations);
    await click_of(confirm, 1);
    await flush_effects();
    expect(page.h.commands.named("mutate").at(-1)?.op).toEqual(change);
  });
});

describe("ideas page", () => {
  it("takes Save idea pressed again while the first save runs, and takes the saved idea off the composer once a composition there ends", async () => {
    const { $, $$, button, click, h } = await opened("notes", {});
    const composer = $("textarea") as HTMLTextAreaElement;
    const mutations = h.commands.named("mutate").length;
    await show(composer, "山川");
    h.commands.hold("mutate");
    await click(button("保存灵感"));
    await show(composer, "山川春风");
    await click(button("保存灵感"));
    await show(composer, "山川春风ming", "compositionstart");
    h.commands.on("materials", () => ({ notes: ["山川", "春风"], tags: {}, trash: {}, revision: "r".repeat(64) }));
    h.commands.release("mutate", () => outcome_of(null, library_tree("写给用户的一封信.md")));
    await flush_effects();
    expect(h.commands.named("mutate").slice(mutations).map((args) => args.op)).toEqual([
      { kind: "note", root: "managed", text: "山川" },
      { kind: "note", root: "managed", text: "春风" },
    ]);
    expect($$(".idea-text").map((idea) => idea.textContent)).toEqual(["山川", "春风"]);
    expect(composer.value).toBe("山川春风ming");
    await show(composer, "山川春风明月", "compositionend");
    expect(composer.value).toBe("明月");
  });

  it("starts a deletion's confirmation on Cancel, and Escape cancels it", async () => {
    const { $, button, click, h } = await opened("notes", { notes: ["第一个", "第二个"] });
    const mutations = h.commands.named("mutate").length;
    await click(button("删除"));
    expect(document.activeElement?.textContent).toBe("取消");
    await key("Escape");
    expect([$(".confirm-inline"), h.commands.named("mutate").length]).toEqual([null, mutations]);
  });

  it("keeps the focus in a deletion's confirmation when a click takes it nowhere, and lets a field take it", async () => {
    const { $, button, click } = await opened("notes", { notes: ["第一个", "第二个"] });
    await click(button("删除"));
    const cancel = document.activeElement as HTMLElement;
    await act(async () => cancel.blur());
    await flush_effects();
    expect(document.activeElement).toBe(cancel);
    const composer = $("textarea") as HTMLTextAreaElement;
    await act(async () => composer.focus());
    await flush_effects();
    expect(document.activeElement).toBe(composer);
  });

  it("shows a stored edit with its cancel, and ideas holding markup as text", async () => {
    const store = new MemoryStore({ [draft_key("managed")]: JSON.stringify({ text: "改写中", index: 0, original: MARKUP }) });
    const { $, $$, button, click } = await opened("notes", { notes: [MARKUP, "第二个"] }, store);
    expect(($("textarea") as HTMLTextAreaElement).value).toBe("改写中");
    expect($$(".idea-text").map((idea) => idea.textContent)).toEqual([MARKUP, "第二个"]);
    expect($$(".context-choice").map((choice) => choice.getAttribute("aria-pressed"))).toEqual(["true", "false"]);
    expect($("img")).toBeNull();
    await click(button("取消编辑"));
    expect(($("textarea") as HTMLTextAreaElement).value).toBe("");
    expect(store.getItem(draft_key("managed"))).toBeNull();
    expect(button("取消编辑")).toBeUndefined();
  });

  it("builds a fresh page with that root's draft when the middle column's picker chooses another root", async () => {
    const store = new MemoryStore({ [draft_key("managed")]: JSON.stringify({ text: "文稿箱的念头" }), [draft_key("m2")]: JSON.stringify({ text: "别处的念头" }) });
    const { $, h } = await opened("notes", {}, store);
    expect(($("textarea") as HTMLTextAreaElement).value).toBe("文稿箱的念头");
    await act(async () => {
      const picker = $(".context-middle .scope-picker select") as HTMLSelectElement;
      picker.value = JSON.stringify(["m2", ""]);
      picker.dispatchEvent(new Event("change", { bubbles: true }));
    });
    await flush_effects();
    expect(($("textarea") as HTMLTextAreaElement).value).toBe("别处的念头");
    expect($(".materials-root")?.textContent).toBe("b");
    expect(h.commands.named("materials").at(-1)).toEqual({ root: "m2" });
  });

  it("shows the command's text when the root cannot be read", async () => {
    const h = await started();
    h.views.add("notes");
    h.commands.fail("materials", "ACCESS: 文件夹不可用");
    shown = await frame_view(h);
    await act(async () => h.root.open_page("notes"));
    await flush_effects();
    expect(shown.$("[role=alert]")?.textContent).toBe("ACCESS: 文件夹不可用");
  });
});
