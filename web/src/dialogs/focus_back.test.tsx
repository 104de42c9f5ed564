// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import type { Item } from "../client/records";
import { InputHolder } from "../shell/input_hold";
import { type Rendered, press, render } from "../testing/render";
import { give_focus_through, install_focus_return } from "../ui/focus_return";
import { ContextMenu } from "./ContextMenu";
import { NameForm } from "./NameForm";
import { Sheet } from "./Sheet";

const FIRST: Item = { root: "managed", rel: "甲.md" };
const nothing = () => undefined;

beforeAll(() => {
  // jsdom has no modal dialogs: opening and closing only set the attribute,
  // and what lies outside the last one open is inert, taking no focus.
  HTMLDialogElement.prototype.showModal = function () {
    this.setAttribute("open", "");
  };
  HTMLDialogElement.prototype.close = function () {
    this.removeAttribute("open");
  };
  const focus = HTMLElement.prototype.focus;
  HTMLElement.prototype.focus = function (this: HTMLElement, options?: FocusOptions) {
    const modal = [...document.querySelectorAll("dialog[open]")].at(-1);
    if (!modal || modal.contains(this)) focus.call(this, options);
  };
  install_focus_return(window);
});

let view: Rendered | null = null;
afterEach(async () => {
  await view?.unmount();
  view = null;
});

/** The text typed in, a row of the tree, and over them the row's menu or the trash confirmation it opens, or sheets one over another. */
function Page({ shown, sheets = [] }: { shown: "menu" | "sheet" | null; sheets?: string[] }) {
  return (
    <>
      <textarea aria-label="正文" />
      <div role="treeitem" tabIndex={0}>
        甲
      </div>
      {shown === "menu" && <ContextMenu request={{ item: FIRST, folder: false, x: 1, y: 1 }} roots={[]} en={false} run={nothing} close={nothing} />}
      {shown === "sheet" && (
        <Sheet title="移入废纸篓" close={nothing} en={false}>
          <NameForm dialog={{ kind: "remove", at: FIRST, text: "甲.md" }} tree={{ roots: [] }} en={false} edit={nothing} close={nothing} submit={nothing} />
        </Sheet>
      )}
      {sheets.map((title) => (
        <Sheet key={title} title={title} close={nothing} en={false}>
          <button data-sheet-start>{title}</button>
        </Sheet>
      ))}
    </>
  );
}

const $ = (selector: string) => document.querySelector<HTMLElement>(selector)!;

/** A press as the web view makes it: the page hears it, then the focus moves to what was pressed. */
const press_on = (target: HTMLElement, button = 0) =>
  act(async () => {
    target.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true, button }));
    target.focus();
  });

/**
 * The page's holder of what is typed, on frames the test draws, and the
 * focus a closing one hands back given through it, as the editor's own call
 * does: while input is held, at the hold's end.
 */
function holder_giving_focus(frames: (() => void)[]): InputHolder {
  const holder = new InputHolder({
    window,
    next_frame: (step) => void frames.push(step),
    after: (_ms, step) => void setTimeout(step, 0),
    visible: () => true,
    settle: () => Promise.resolve(),
    insert_text: (text) => {
      const field = document.activeElement;
      if (field instanceof HTMLTextAreaElement) field.value += text;
    },
  });
  give_focus_through((element) => {
    holder.focus(() => (element as HTMLElement).focus(), element);
    return true;
  });
  return holder;
}

/**
 * An input method composing `letters` in the field that holds what is
 * typed; the word it returns commits it there. Should the focus leave the
 * field first, the engine commits the letters as they stand.
 */
function compose(letters: string): (word: string) => void {
  const field = $(".held-input") as HTMLTextAreaElement;
  let open = true;
  const edit = (value: string, composing: boolean) => {
    field.value = value;
    field.dispatchEvent(new InputEvent("input", { isComposing: composing }));
  };
  const commit = (word: string) => {
    if (!open) return;
    open = false;
    edit(word, false);
    field.dispatchEvent(new CompositionEvent("compositionend", { data: word }));
  };
  field.addEventListener("blur", () => commit(letters), { once: true });
  field.dispatchEvent(new CompositionEvent("compositionstart"));
  edit(letters, true);
  return commit;
}

const draw = (frames: (() => void)[]) => act(async () => frames.splice(0).forEach((frame) => frame()));

/** The text typed in, then a right-click on the row and the trash confirmation chosen in its menu. */
async function open_trash_sheet(): Promise<Rendered> {
  const shown = await render(<Page shown={null} />);
  view = shown;
  $("textarea").focus();
  await press_on($("[role=treeitem]"), 2);
  await shown.rerender(<Page shown="menu" />);
  await press_on($("[role=menuitem]"));
  await shown.rerender(<Page shown="sheet" />);
  return shown;
}

describe("the page's menus and confirmations give the focus back when they close", () => {
  it("to the text typed in, when the menu a right-click opened on a row is left, not to the row", async () => {
    view = await render(<Page shown={null} />);
    $("textarea").focus();
    await press_on($("[role=treeitem]"), 2);
    await view.rerender(<Page shown="menu" />);
    expect(document.activeElement).toBe($(".context-menu"));
    await view.rerender(<Page shown={null} />);
    expect(document.activeElement).toBe($("textarea"));
  });

  it("to the text typed in, when a confirmation chosen in the menu is cancelled", async () => {
    const shown = await open_trash_sheet();
    // Trashing can be undone: the confirmation starts on Confirm.
    expect(document.activeElement).toBe($("dialog .primary"));
    await press_on($("dialog footer button"));
    await shown.rerender(<Page shown={null} />);
    expect(document.activeElement).toBe($("textarea"));
  });

  it("to the row, when the menu was opened from it by a key and its confirmation left by Escape", async () => {
    view = await render(<Page shown={null} />);
    $("[role=treeitem]").focus();
    await press($("[role=treeitem]"), "ContextMenu");
    await view.rerender(<Page shown="menu" />);
    $("[role=menuitem]").focus();
    await press($("[role=menuitem]"), "Enter");
    await view.rerender(<Page shown="sheet" />);
    await press($("dialog .primary"), "Escape");
    await view.rerender(<Page shown={null} />);
    expect(document.activeElement).toBe($("[role=treeitem]"));
  });

  // A step confirmed on a sheet (a trash) holds what is typed from the
  // click on, in a hidden field outside the sheet: while the sheet is open
  // and modal, the field is inert and cannot take the focus. The focus
  // handed back as the sheet closes goes to the field, a text where the
  // input method works, until the step ends and the text typed in takes it.
  it("to the field that holds what is typed, while a step confirmed on the sheet runs", async () => {
    const frames: (() => void)[] = [];
    const holder = holder_giving_focus(frames);
    try {
      const shown = await open_trash_sheet();
      await press_on($("dialog .primary"));
      const step = holder.hold("step");
      expect(document.activeElement).toBe($("dialog .primary"));
      await shown.rerender(<Page shown={null} />);
      expect(document.activeElement).toBe($(".held-input"));
      step.end();
      await draw(frames);
      expect(document.activeElement).toBe($("textarea"));
    } finally {
      give_focus_through(null);
    }
  });

  // The click on a menu's entry that asks for a new manuscript holds what
  // is typed from its press on, in a field of its own, where the writer
  // may compose a word at once. The focus the closing menu hands back waits
  // for the hold's end, so the composition goes on meanwhile: a focus moved
  // from under it has the input method commit its letters as they stand.
  it("to the text typed in once the switch a menu's entry asked for has ended, the word composed meanwhile whole", async () => {
    const frames: (() => void)[] = [];
    const holder = holder_giving_focus(frames);
    try {
      view = await render(<Page shown={null} />);
      $("textarea").focus();
      await press_on($("[role=treeitem]"), 2);
      await view.rerender(<Page shown="menu" />);
      await press_on($("[role=menuitem]"));
      const step = holder.hold("switch");
      const choose = compose("ni");
      await view.rerender(<Page shown={null} />);
      choose("你");
      step.end();
      await draw(frames);
      expect([($("textarea") as HTMLTextAreaElement).value, document.activeElement]).toEqual(["你", $("textarea")]);
    } finally {
      give_focus_through(null);
    }
  });

  it("to the text typed in once the last of two sheets, the second opened over the first, has closed", async () => {
    view = await render(<Page shown={null} />);
    $("textarea").focus();
    await press($("textarea"), "a");
    // The export sheet from the window's menu, a choice pressed in it, then a new folder asked the same way.
    await view.rerender(<Page shown={null} sheets={["导出"]} />);
    await press_on($("dialog [data-sheet-start]"));
    await view.rerender(<Page shown={null} sheets={["导出", "新建文件夹"]} />);
    await view.rerender(<Page shown={null} sheets={["导出"]} />);
    await view.rerender(<Page shown={null} />);
    expect(document.activeElement).toBe($("textarea"));
  });
});
