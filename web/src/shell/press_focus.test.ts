// @vitest-environment jsdom
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { install_press_focus } from "./press_focus";
import { page_element } from "../testing/page_element";

// The look's rule for the caption bar and the sidebar, and for a read-only preview among them.
const LOOK = `
  .win-caption, .sidebar { -webkit-user-select: none; user-select: none; }
  .trash-text { user-select: text; }
`;

beforeAll(() => {
  const style = document.createElement("style");
  style.textContent = LOOK;
  document.head.append(style);
  install_press_focus(window);
});

afterEach(() => document.body.replaceChildren());

/** Presses on the element `selector` matches in `html`: whether the press keeps the focus where it was. */
function keeps_focus(html: string, selector: string): boolean {
  const page = page_element(html);
  const target = page.matches(selector) ? page : page.querySelector(selector)!;
  const press = new MouseEvent("mousedown", { bubbles: true, cancelable: true, button: 0 });
  target.dispatchEvent(press);
  return press.defaultPrevented;
}

const CAPTION = `<div class="win-caption">
  <div role="menubar"><button data-menu="file">文件</button></div>
  <div class="win-caption-drag" data-penwick-drag-region=""></div>
</div>`;

const SIDEBAR = `<aside class="sidebar">
  <button class="sidebar-action create">新建文稿</button>
  <button class="sidebar-action create-folder" disabled>新建文件夹</button>
  <hr class="section-rule">
  <div class="tree" role="tree">
    <div class="tree-row" role="treeitem" tabindex="0"><span class="row-title">甲</span></div>
    <div class="space-end"></div>
  </div>
  <pre class="trash-text">可选的正文</pre>
</aside>`;

// The web view's default action of a press moves the focus: a press that keeps it has that action prevented.
describe("a press keeps the focus where it was only where nothing is typed", () => {
  it.each([
    ["the caption bar's drag region", CAPTION, ".win-caption-drag", true],
    ["the sidebar's tree below its rows", SIDEBAR, ".space-end", true],
    ["the tree's own background", SIDEBAR, ".tree", true],
    ["a rule between the sidebar's buttons", SIDEBAR, "hr", true],
    ["a button that is off", SIDEBAR, ".create-folder", true],
    ["a caption menu button", CAPTION, "[data-menu=file]", false],
    ["a sidebar button", SIDEBAR, ".create", false],
    ["a row's title, which focuses the row", SIDEBAR, ".row-title", false],
    ["selectable text among surfaces that take no typing", SIDEBAR, ".trash-text", false],
    ["a text field", '<div class="sidebar"><input type="text"></div>', "input", false],
    ["an editable text", '<div contenteditable="true"><p>正文</p></div>', "p", false],
    ["a background of selectable text", "<div><p>说明</p></div>", "p", false],
  ])("on %s, kept: %s", (_, html, selector, kept) => {
    expect(keeps_focus(html, selector)).toBe(kept);
  });
});
