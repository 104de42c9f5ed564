import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PAGE_UNITS, STYLE, open_preview, pages_of } from "../testing/preview_fixture";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const settle = () => vi.advanceTimersByTimeAsync(100);

async function opened(count = 40) {
  const preview = open_preview(count);
  await settle();
  return preview;
}

describe("preparing", () => {
  it("flushes, then prepares the editor's revision with the five layout fields, then asks for the batch", async () => {
    const { model, commands, editor } = await opened();
    expect(commands.calls.map((call) => call.name)).toEqual(["prepare_word", "word_pages"]);
    expect(editor.flushes).toBe(1);
    expect(commands.named("prepare_word")[0]).toEqual({
      at: editor.at,
      revision: "rev-1",
      token: "token-1",
      style: { size: 19, leading: 1.85, gap: 0, width: 720, indent: 0 },
    });
    expect(commands.named("word_pages")[0]).toEqual({ token: "token-1", first: 0, count: 3 });
    expect([model.ready, model.busy, model.usable]).toEqual([true, false, true]);
  });

  it("merges two changes within the pause into one preparation, and realigns without one", async () => {
    const { model, commands } = await opened();
    commands.calls.length = 0;
    model.set_style({ ...STYLE, width: 800 });
    await vi.advanceTimersByTimeAsync(60);
    model.set_style({ ...STYLE, width: 800, size: 20 });
    await settle();
    expect(commands.named("prepare_word").map((args) => args.style)).toEqual([{ size: 20, leading: 1.85, gap: 0, width: 800, indent: 0 }]);
    commands.calls.length = 0;
    const version = model.version;
    model.set_style({ ...STYLE, width: 800, size: 20, align: "justify" });
    await settle();
    expect(commands.calls).toEqual([]);
    expect(model.version).toBeGreaterThan(version);
  });

  it("prepares again when the editor's bands change, not when only its selection does", async () => {
    const { commands, editor } = await opened();
    editor.set_bands(editor.bands);
    await settle();
    expect(commands.named("prepare_word")).toHaveLength(1);
    editor.set_bands({ size: [{ from: 0, to: 5, value: 24 }] });
    await settle();
    expect(commands.named("prepare_word").map((args) => args.token)).toEqual(["token-1", "token-2"]);
  });

  it("releases a superseded run's token, drops its late answer and keeps the old sheets busy meanwhile", async () => {
    const { model, commands } = await opened();
    commands.hold("prepare_word");
    model.set_style({ ...STYLE, width: 800 });
    await settle();
    model.set_style({ ...STYLE, width: 900 });
    expect(commands.named("release_word")).toEqual([{ token: "token-1" }, { token: "token-2" }]);
    expect([model.prepared?.token, model.busy, model.ready]).toEqual(["token-1", true, true]);
    commands.release("prepare_word", () => ({ flow: [0, 1], geometry: {}, starts: [0] }));
    await settle();
    expect(model.prepared?.token).toBe("token-3");
    expect(model.busy).toBe(false);
  });

  it("never shows a cancelled batch", async () => {
    const preview = open_preview();
    preview.commands.fail("word_pages", "PREVIEW_CANCELLED");
    await settle();
    expect([preview.model.error, preview.model.busy, preview.model.ready]).toEqual(["", true, false]);
  });

  it.each([
    ["a failed layout", "prepare_word", "CONFLICT"],
    ["a failed batch", "word_pages", "disk gone"],
  ])("%s shows its text until Retry prepares again", async (_, command, text) => {
    const preview = open_preview();
    preview.commands.fail(command, text);
    await settle();
    expect([preview.model.error, preview.model.busy]).toEqual([text, false]);
    preview.commands.on("prepare_word", () => ({ flow: [0, 1], geometry: {}, starts: [0] })).on("word_pages", () => [[]]);
    preview.model.retry();
    expect(preview.model.error).toBe("");
    await settle();
    expect([preview.model.error, preview.model.ready]).toEqual(["", true]);
  });

  it("a failed flush ends the run with its text and sends nothing", async () => {
    const preview = open_preview();
    preview.editor.flush_failure = "READ_ONLY";
    await settle();
    expect([preview.model.error, preview.model.busy]).toEqual(["READ_ONLY", false]);
    expect(preview.commands.calls).toEqual([]);
    preview.editor.flush_failure = null;
    preview.model.retry();
    await settle();
    expect(preview.commands.named("prepare_word")).toHaveLength(1);
  });

  it("closing during the pause sends nothing; closing later releases the last token sent", async () => {
    const early = open_preview();
    early.model.close();
    await settle();
    expect(early.commands.calls).toEqual([]);
    const late = await opened();
    late.model.close();
    expect(late.commands.named("release_word")).toEqual([{ token: "token-1" }]);
    late.editor.set_bands({ size: [{ from: 0, to: 1, value: 20 }] });
    await settle();
    expect(late.commands.named("prepare_word")).toHaveLength(1);
  });
});

describe("moving about", () => {
  it.each([
    ["", 4],
    ["abc", 4],
    ["3.5", 4],
    [" 7", 4],
    ["0", 0],
    ["12", 11],
    ["99999", 39],
  ])("the page field %j goes to page %d", async (text, page) => {
    const { model } = await opened();
    model.go_to_page(4);
    model.type_field(text);
    model.commit_field();
    expect([model.page, model.field]).toEqual([page, String(page + 1)]);
  });

  it("keeps a page number typed while a new layout is prepared or the sheets scroll, and goes there once committed", async () => {
    const { model, editor, commands } = await opened();
    model.go_to_page(2);
    model.type_field("7");
    editor.set_bands({ size: [{ from: 0, to: 1, value: 20 }] });
    await settle();
    model.on_scroll(model.sheets.top(3) + 5);
    expect(commands.named("prepare_word")).toHaveLength(2);
    expect([model.page, model.field]).toEqual([3, "7"]);
    model.commit_field();
    expect([model.page, model.field]).toEqual([6, "7"]);
    model.on_scroll(model.sheets.top(8) + 5);
    expect(model.field).toBe("9");
  });

  it("asks for the batch around the new page and scrolls its sheet to the top", async () => {
    const { model, commands } = await opened();
    model.take_scroll();
    model.go_to_page(10);
    expect(model.take_scroll()).toBe(model.sheets.top(10));
    await settle();
    expect(commands.named("word_pages").at(-1)).toEqual({ token: "token-1", first: 9, count: 4 });
    expect(model.pages?.first).toBe(9);
    model.on_scroll(model.sheets.top(20) + 5);
    expect([model.page, model.reading]).toEqual([20, { page: 20, offset: 20 * PAGE_UNITS }]);
  });

  it("opens at the page of the caret and keeps the reading page across a new layout", async () => {
    const preview = open_preview(40, 777);
    const { model } = preview;
    await settle();
    expect(model.page).toBe(7);
    expect(model.take_scroll()).toBe(model.sheets.top(7));
    model.set_display("continuous");
    expect(model.take_scroll()).toBe(7 * 1000 * model.sheets.scale);
    expect(preview.store.getItem("penwick11.wordDisplay")).toBe('"continuous"');
  });

  it("zooms in tenths from the fitted scale and stores the choice", async () => {
    const { model, store } = await opened();
    expect(Math.round(model.sheets.scale * 100)).toBe(122);
    model.step_zoom(1);
    expect(model.zoom).toBe(1.3);
    expect(store.getItem("penwick11.wordZoom")).toBe("1.3");
  });

  it("goes to a target's page first, then scrolls to its line once that batch has arrived", async () => {
    const { model, commands, editor } = await opened();
    commands.hold("word_pages");
    model.take_scroll();
    const target = { at: editor.at, from: 2030 };
    model.set_target(target);
    expect([model.page, model.take_scroll()]).toEqual([20, model.sheets.top(20)]);
    const batch = commands.named("word_pages").at(-1) ?? {};
    commands.release("word_pages", () => pages_of(40)(batch));
    await settle();
    expect(model.take_scroll()).toBe(model.sheets.top(20) + 500 * model.sheets.scale);
    expect(model.range_reader()).toEqual({ anchor: 2050, head: 2050 });
    model.set_target(null);
    model.set_target(target);
    expect(model.take_scroll()).toBeNull();
  });
});

describe("back into the editor", () => {
  it("maps a selection in the sheets into the editor's and reads it back", async () => {
    const { model, editor, select_in_sheets } = await opened();
    select_in_sheets({ anchor: 12, head: 40 });
    expect(editor.main).toEqual({ anchor: 12, head: 40 });
    expect(model.range_reader()).toEqual({ anchor: 12, head: 40 });
    select_in_sheets(null);
    expect(model.range_reader()).toEqual({ anchor: 12, head: 40 });
  });

  it("without a mapped range reads the editor's selection on the current page, else the page's start", async () => {
    const { model, editor } = await opened();
    editor.main = { anchor: 30, head: 60 };
    expect(model.range_reader()).toEqual({ anchor: 30, head: 60 });
    model.go_to_page(5);
    await settle();
    expect(model.range_reader()).toEqual({ anchor: 500, head: 500 });
  });

  it("does nothing once the editor's revision has moved past the layout", async () => {
    const { model, editor, edits, select_in_sheets } = await opened();
    model.edit_line(120);
    expect(edits).toEqual([120]);
    editor.revision = "rev-2";
    model.edit_line(130);
    model.edit_here();
    select_in_sheets({ anchor: 1, head: 2 });
    expect([edits, model.range_reader(), editor.main]).toEqual([[120], null, { anchor: 0, head: 0 }]);
  });

  it("a release outside the lines collapses the editor's selection to its head", async () => {
    const { model, editor } = await opened();
    editor.main = { anchor: 5, head: 9 };
    model.release_outside();
    expect([editor.main, model.range_reader()]).toEqual([
      { anchor: 9, head: 9 },
      { anchor: 9, head: 9 },
    ]);
  });
});
