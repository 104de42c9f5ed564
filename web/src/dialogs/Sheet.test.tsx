// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { type Rendered, click_of, render } from "../testing/render";
import { ExportChoices } from "./ExportChoices";
import { NameForm } from "./NameForm";
import { Sheet } from "./Sheet";

beforeAll(() => {
  // jsdom has no modal dialogs: opening and closing only set the attribute.
  HTMLDialogElement.prototype.showModal = function () {
    this.setAttribute("open", "");
  };
  HTMLDialogElement.prototype.close = function () {
    this.removeAttribute("open");
  };
});

let view: Rendered | null = null;
afterEach(async () => {
  await view?.unmount();
  view = null;
});

const click_at = (target: Element, clientX: number, clientY: number) =>
  act(async () => {
    target.dispatchEvent(new MouseEvent("click", { bubbles: true, clientX, clientY }));
  });

describe("Sheet", () => {
  it("closes on Escape, its close button and a click on the backdrop, not on a click inside its box", async () => {
    const closed: string[] = [];
    view = await render(
      <Sheet title="导出交稿" close={() => closed.push("close")} en={false}>
        <p>内容</p>
      </Sheet>,
    );
    const dialog = view.container.querySelector("dialog")!;
    expect([dialog.open, dialog.getAttribute("aria-label")]).toEqual([true, "导出交稿"]);
    dialog.getBoundingClientRect = () => new DOMRect(100, 100, 300, 200);
    const cancel = new Event("cancel", { cancelable: true });
    await act(async () => void dialog.dispatchEvent(cancel));
    expect(cancel.defaultPrevented).toBe(true);
    await click_at(dialog, 250, 150);
    await click_at(dialog.querySelector("p")!, 20, 20);
    await click_at(dialog, 20, 20);
    await click_at(dialog.querySelector("header button")!, 0, 0);
    expect(closed).toEqual(["close", "close", "close"]);
  });
});

describe("ExportChoices", () => {
  it("offers only the current folder without an open manuscript, and exports it", async () => {
    const runs: unknown[] = [];
    const dir = { root: "managed", rel: "卷一" };
    view = await render(<ExportChoices doc={null} dir={dir} en run={(at, format) => runs.push([at, format])} busy={false} />);
    const [scope, format] = view.container.querySelectorAll("select");
    expect([...scope.options].map((option) => option.textContent)).toEqual(["Current folder"]);
    expect([...format.options].map((option) => option.value)).toEqual(["doc", "md", "txt", "pdf"]);
    await act(async () => view!.container.querySelector("form")!.requestSubmit());
    expect(runs).toEqual([[dir, "doc"]]);
  });

  it("cannot be pressed while an export runs", async () => {
    view = await render(<ExportChoices doc={{ root: "managed", rel: "a.md" }} dir={{ root: "managed", rel: "" }} en={false} run={() => undefined} busy />);
    expect(view.container.querySelector<HTMLButtonElement>("button")!.disabled).toBe(true);
  });
});

describe("NameForm", () => {
  it("keeps Confirm disabled for blanks, shows markup as text and warns in a confirmation", async () => {
    const at = { root: "managed", rel: "卷一" };
    const tree = { roots: [] };
    const props = { tree, en: false, edit: () => undefined, close: () => undefined, submit: () => undefined };
    view = await render(<NameForm dialog={{ kind: "rename", at, text: "   " }} {...props} />);
    expect(view.container.querySelector<HTMLButtonElement>(".primary")!.disabled).toBe(true);
    await view.rerender(<NameForm dialog={{ kind: "remove", at, text: "<b>卷一</b>" }} {...props} />);
    expect(view.container.querySelector("p")!.textContent).toBe("可在废纸篓中还原。 <b>卷一</b>");
    expect(view.container.querySelector("b")).toBeNull();
    await view.rerender(<NameForm dialog={{ kind: "unmount", at: { root: "m1", rel: "" }, text: "" }} {...props} en />);
    expect(view.container.querySelector("p")!.textContent).toContain("file manager");
  });

  it("reloads, dropping the unsaved edits, on a click of its own, never on the end of a double click", async () => {
    const submit = vi.fn();
    const props = { tree: { roots: [] }, en: false, edit: () => undefined, close: () => undefined, submit };
    view = await render(<NameForm dialog={{ kind: "reload", at: { root: "managed", rel: "卷一.md" }, text: "卷一.md" }} {...props} />);
    const confirm = view.container.querySelector<HTMLButtonElement>(".primary")!;
    await click_of(confirm, 2);
    expect(submit).not.toHaveBeenCalled();
    await click_of(confirm, 1);
    expect(submit).toHaveBeenCalledTimes(1);
  });
});
