// @vitest-environment jsdom
import { undo } from "@codemirror/commands";
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { DEFAULT_PREFS, type Prefs } from "../client/prefs";
import type { Styles } from "../client/records";
import { styles_field } from "../editor/band_field";
import type { ManuscriptEditor } from "../editor/manuscript_editor";
import { composition_views } from "../editor/view_modes";
import { real_editor } from "../testing/real_editor";
import { type Rendered, press, render } from "../testing/render";
import { TypesettingPanel } from "./TypesettingPanel";

interface Setup {
  view: Rendered;
  editor: ManuscriptEditor | null;
  changes: Partial<Prefs>[];
  closed: number[];
  formats: string[];
}

let current: Setup | null = null;

afterEach(async () => {
  await current?.view.unmount();
  current?.editor?.destroy();
  current = null;
});

interface PanelOptions {
  text?: string;
  styles?: Styles;
  anchor?: number;
  head?: number;
  prefs?: Partial<Prefs>;
  withEditor?: boolean;
}

async function panel({ text = "", styles = {}, anchor = 0, head, prefs = {}, withEditor = true }: PanelOptions = {}): Promise<Setup> {
  const editor = withEditor ? real_editor(text, styles) : null;
  editor?.view.dispatch({ selection: { anchor, head: head ?? anchor } });
  const changes: Partial<Prefs>[] = [];
  const closed: number[] = [];
  const formats: string[] = [];
  const view = await render(
    <TypesettingPanel
      prefs={{ ...DEFAULT_PREFS, ...prefs }}
      change={(fields) => changes.push(fields)}
      close={() => closed.push(1)}
      editMode
      hasDocument={editor !== null}
      editor={editor}
      format={(style) => formats.push(style)}
    />,
  );
  current = { view, editor, changes, closed, formats };
  return current;
}

const find = <T extends Element>(selector: string): T => {
  const found = current?.view.container.querySelector<T>(selector);
  if (!found) throw new Error(`missing ${selector}`);
  return found;
};

const row = (index: number) => current?.view.container.querySelectorAll(".type-setting")[index] as HTMLElement;
const box = (index: number) => row(index).querySelector<HTMLInputElement>(".type-value input") as HTMLInputElement;
const buttons = (index: number) => [...row(index).querySelectorAll<HTMLButtonElement>(".type-adjust button")];

async function click(element: HTMLElement): Promise<void> {
  await act(async () => element.click());
}

async function type_and_leave(input: HTMLInputElement, text: string): Promise<void> {
  await act(async () => {
    input.focus();
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set?.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
  await act(async () => input.blur());
}

const bands = (setup: Setup) => setup.editor?.view.state.field(styles_field);

describe("typesetting panel values", () => {
  it.each([
    ["no selection shows the default", { text: "一二三四五六", anchor: 2 }, "19", false],
    ["inside a band shows its value", { text: "一二三四五六", styles: { size: [{ from: 0, to: 6, value: 24 }] }, anchor: 1, head: 3 }, "24", false],
    ["half over a band from inside it", { text: "一二三四五六", styles: { size: [{ from: 0, to: 3, value: 20 }] }, anchor: 1, head: 5 }, "", true],
    ["half over a band from before it", { text: "一二三四五六", styles: { size: [{ from: 3, to: 6, value: 20 }] }, anchor: 1, head: 5 }, "", true],
  ] as [string, PanelOptions, string, boolean][])("%s", async (_name, options, text, mixed) => {
    await panel(options);
    expect(box(0).value).toBe(text);
    expect(box(0).placeholder).toBe(mixed ? "—" : "");
    if (mixed) expect(buttons(0).map((button) => button.disabled)).toEqual([false, false]);
  });

  it("sets the line height of the whole line, its break included, for part of it", async () => {
    const setup = await panel({ text: "第一行\n第二行\n第三行", anchor: 5, head: 6 });
    await click(buttons(1)[1]);
    expect(bands(setup)).toEqual({ leading: [{ from: 4, to: 8, value: 1.9 }] });
    expect(setup.changes).toEqual([]);
  });

  it("sets a size band over exactly the selection in one undo step", async () => {
    const setup = await panel({ text: "一二三四五六", anchor: 4, head: 1 });
    await click(buttons(0)[1]);
    expect(bands(setup)).toEqual({ size: [{ from: 1, to: 4, value: 20 }] });
    const editor = setup.editor as ManuscriptEditor;
    undo(editor.view);
    expect(bands(setup)).toEqual({});
  });

  it("without a selection changes the preference and no band", async () => {
    const setup = await panel({ text: "一二三", anchor: 1 });
    await click(buttons(0)[1]);
    await click(find<HTMLButtonElement>('[data-align="center"]'));
    expect(setup.changes).toEqual([{ size: 20 }, { align: "center" }]);
    expect(bands(setup)).toEqual({});
  });

  it("without an editor changes the preference", async () => {
    const setup = await panel({ withEditor: false });
    await click(buttons(4)[1]);
    expect(setup.changes).toEqual([{ indent: 0.5 }]);
    expect(find<HTMLFieldSetElement>(".style-palette").disabled).toBe(true);
  });

  it("ignores row changes while the editor is frozen or composing", async () => {
    const setup = await panel({ text: "一二三", anchor: 0, head: 2 });
    const editor = setup.editor as ManuscriptEditor;
    editor.freeze(true);
    await click(buttons(0)[1]);
    editor.freeze(false);
    composition_views.add(editor.view);
    await click(buttons(0)[1]);
    composition_views.delete(editor.view);
    expect([bands(setup), setup.changes]).toEqual([{}, []]);
  });

  it("shows a stored line height out of bounds as it is and steps down into them", async () => {
    const setup = await panel({ prefs: { leading: 9 } });
    expect(box(1).value).toBe("9");
    expect(buttons(1).map((button) => button.disabled)).toEqual([false, true]);
    await click(buttons(1)[0]);
    expect(setup.changes).toEqual([{ leading: 2.8 }]);
  });

  it("shows the pressed alignment and the typewriter switch", async () => {
    const setup = await panel({ prefs: { align: "justify", typewriter: true } });
    expect(find('[data-align="justify"]').getAttribute("aria-pressed")).toBe("true");
    expect(find('[data-align="left"]').getAttribute("aria-pressed")).toBe("false");
    await click(find<HTMLInputElement>('[role="switch"]'));
    expect(setup.changes).toEqual([{ typewriter: false }]);
  });
});

describe("typesetting value box", () => {
  it.each([
    [0, "２０", { size: 20 }],
    [0, "50", { size: 34 }],
    [0, "-5", { size: 14 }],
    [4, "+.5", { indent: 0.5 }],
    [1, "1.234", { leading: 1.3 }],
    [1, " 2.456 ", { leading: 2.46 }],
    [0, "20.", { size: 20 }],
    [0, "", null],
    [0, ".", null],
    [0, "abc", null],
    [0, "1e3", null],
    [0, "0x10", null],
    [0, "20px", null],
    [0, "Infinity", null],
  ] as [number, string, Partial<Prefs> | null][])("row %i, %j", async (index, text, change) => {
    const setup = await panel({ withEditor: false });
    const before = box(index).value;
    await type_and_leave(box(index), text);
    expect(setup.changes).toEqual(change ? [change] : []);
    expect(box(index).value).toBe(before);
  });

  it("Arrow Up in the line-height box adds one step and keeps two decimals", async () => {
    const setup = await panel({ withEditor: false, prefs: { leading: 1.85 } });
    await press(box(1), "ArrowUp");
    expect(setup.changes).toEqual([{ leading: 1.9 }]);
  });

  it("Escape in a box drops the typing and never closes the panel; elsewhere it closes", async () => {
    const setup = await panel({ withEditor: false });
    await act(async () => {
      box(0).focus();
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set?.call(box(0), "30");
      box(0).dispatchEvent(new Event("input", { bubbles: true }));
    });
    await press(box(0), "Escape");
    await press(box(0), "Escape");
    expect(box(0).value).toBe("19");
    await act(async () => box(0).blur());
    expect([setup.changes, setup.closed]).toEqual([[], []]);
    await press(find(".type-panel"), "Escape");
    expect(setup.closed).toEqual([1]);
  });
});

describe("typesetting panel palette and defaults", () => {
  it("applies a style without taking the focus from the editor", async () => {
    const setup = await panel({ text: "标题", anchor: 0, head: 2 });
    const h2 = find<HTMLButtonElement>('[data-style="h2"]');
    const down = new MouseEvent("mousedown", { bubbles: true, cancelable: true });
    h2.dispatchEvent(down);
    await click(h2);
    expect([down.defaultPrevented, setup.formats]).toEqual([true, ["h2"]]);
  });

  it("offers Use defaults only over bands and removes them all in one undo step", async () => {
    const styles: Styles = { size: [{ from: 0, to: 2, value: 24 }], align: [{ from: 0, to: 3, value: 1 }] };
    let setup = await panel({ text: "一二\n三四", styles, anchor: 3, head: 5 });
    expect(setup.view.container.querySelector(".type-scope button")).toBeNull();
    await setup.view.unmount();
    setup.editor?.destroy();
    setup = await panel({ text: "一二\n三四", styles, anchor: 1, head: 2 });
    expect(find(".type-scope").textContent).toContain("已选文字 · 段落排版");
    await click(find<HTMLButtonElement>(".type-scope button"));
    expect(bands(setup)).toEqual({ size: [{ from: 0, to: 1, value: 24 }] });
    undo((setup.editor as ManuscriptEditor).view);
    expect(bands(setup)).toEqual(styles);
  });

  it("redraws when the editor's selection changes", async () => {
    const setup = await panel({ text: "一二三四", styles: { size: [{ from: 0, to: 2, value: 30 }] }, anchor: 3 });
    expect(box(0).value).toBe("19");
    await act(async () => setup.editor?.view.dispatch({ selection: { anchor: 0, head: 1 } }));
    expect(box(0).value).toBe("30");
  });
});
