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
  // jsdom lays nothing out: a text's glyphs lie in the box its element names as data-glyphs="left top right bottom".
  Range.prototype.getClientRects = function (this: Range) {
    const glyphs = this.startContainer.parentElement?.getAttribute("data-glyphs");
    if (!glyphs) return [] as unknown as DOMRectList;
    const [left, top, right, bottom] = glyphs.split(" ").map(Number);
    return [{ left, top, right, bottom }] as unknown as DOMRectList;
  };
  install_press_focus(window);
});

afterEach(() => document.body.replaceChildren());

/** Presses at (x, y) on the element `selector` matches in `html`: whether the press keeps the focus where it was. */
function keeps_focus(html: string, selector: string, [clientX, clientY] = [0, 0]): boolean {
  const page = page_element(html);
  const target = page.matches(selector) ? page : page.querySelector(selector)!;
  const press = new MouseEvent("mousedown", { bubbles: true, cancelable: true, button: 0, clientX, clientY });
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
  <pre class="trash-text" data-glyphs="0 0 80 20">可选的正文</pre>
</aside>`;

// A panel the page focuses by script, with its label, a greyed button and a control.
const TYPE_PANEL = `<aside class="type-panel" tabindex="-1">
  <header><h2 data-glyphs="10 10 50 30">排版</h2><button class="subtle-close">×</button></header>
  <label data-glyphs="10 60 50 80">字号</label>
  <button class="minus" disabled data-glyphs="10 90 30 110">−</button>
  <input type="range">
</aside>`;

// The middle column's details: selectable everywhere, and an outline of buttons.
const DETAILS = `<div class="details">
  <div class="outline-label"><span data-glyphs="10 10 70 30">卷章大纲 <small data-glyphs="75 10 85 30">2</small></span></div>
  <div class="outline"><button class="level2">第一章</button></div>
</div>`;

// The trash's read-only preview, which takes the focus to be read and scrolled.
const PREVIEW = `<section class="trash-preview"><pre class="trash-text" tabindex="0" data-glyphs="0 0 80 20">废稿第一行</pre></section>`;

// The web view's default action of a press moves the focus: a press that keeps it has that action prevented.
describe("a press keeps the focus where it was only where it finds neither a control nor text", () => {
  it.each<[string, string, string, [number, number]?, boolean?]>([
    ["the caption bar's drag region", CAPTION, ".win-caption-drag"],
    ["the sidebar's tree below its rows", SIDEBAR, ".space-end"],
    ["the tree's own background", SIDEBAR, ".tree"],
    ["a rule between the sidebar's buttons", SIDEBAR, "hr"],
    ["a button that is off", SIDEBAR, ".create-folder"],
    ["a panel the page focuses by script, on its padding", TYPE_PANEL, ".type-panel", [4, 200]],
    ["the panel's title row between its heading and its button", TYPE_PANEL, "header", [120, 20]],
    ["the panel's heading beside its text", TYPE_PANEL, "h2", [60, 20]],
    ["the label of a greyed button, in selectable text", TYPE_PANEL, ".minus", [20, 100]],
    ["the details' empty background, selectable as it is", DETAILS, ".details", [100, 400]],
    ["the details' outline heading between its words and its count", DETAILS, ".outline-label span", [72, 20]],
    ["the read-only preview below its text", PREVIEW, ".trash-preview", [40, 60]],
  ])("on %s", (_, html, selector, point) => {
    expect(keeps_focus(html, selector, point)).toBe(true);
  });
});

describe("a press moves the focus as the web view does on a control or on text", () => {
  it.each<[string, string, string, [number, number]?]>([
    ["a caption menu button", CAPTION, "[data-menu=file]"],
    ["a sidebar button", SIDEBAR, ".create"],
    ["a row's title, which focuses the row", SIDEBAR, ".row-title"],
    ["selectable text among surfaces that take no typing", SIDEBAR, ".trash-text", [30, 10]],
    ["a text field", '<div class="sidebar"><input type="text"></div>', "input"],
    ["an editable text", '<div contenteditable="true"><p>正文</p></div>', "p"],
    [
      "the editor while it is read-only, beyond its line's text",
      '<div class="cm-scroller" tabindex="-1"><div contenteditable="false" role="textbox"><div class="cm-line" data-glyphs="0 0 40 20">甲稿</div></div></div>',
      ".cm-line",
      [300, 10],
    ],
    ["the panel's label, where a selection starts", TYPE_PANEL, "label", [20, 70]],
    ["the panel's heading text", TYPE_PANEL, "h2", [20, 20]],
    ["a slider in the panel", TYPE_PANEL, "input"],
    ["the details' outline count", DETAILS, "small", [80, 20]],
    ["a heading of the outline", DETAILS, ".level2"],
    ["the read-only preview's text", PREVIEW, ".trash-text", [30, 10]],
    ["the read-only preview beside its text, which it scrolls", PREVIEW, ".trash-text", [90, 10]],
  ])("on %s", (_, html, selector, point) => {
    expect(keeps_focus(html, selector, point)).toBe(false);
  });
});
