// @vitest-environment jsdom
import type { PageLine } from "../client/records";
import { afterEach, describe, expect, it } from "vitest";
import { type Rendered, render } from "../testing/render";
import { PaperLine } from "./PaperLine";
import { dom_to_position } from "./dom_position";

const SIZES = [19, 27, 23, 22, 21, 20, 19, 35];

function line_of(text: string, from: number, extra: Partial<PageLine> = {}): PageLine {
  return { layout: { height: 35, margin: 36, indent: 38, align: null }, text, from, top: 64, level: 0, first: true, last: true, rule: false, runs: [], ...extra };
}

// "plain **bold**": the bold run's text starts at 8 in the manuscript, past its markers.
const WITH_RUNS = line_of("plain bold", 100, {
  runs: [
    { start: 0, end: 6, source: 100, bold: false, italic: false, size: null },
    { start: 6, end: 10, source: 108, bold: true, italic: false, size: null },
  ],
});

let shown: Rendered | null = null;
afterEach(async () => {
  await shown?.unmount();
  shown = null;
});

async function draw(line: PageLine, align: "left" | "justify" = "left") {
  shown = await render(<PaperLine line={line} sizes={SIZES} align={align} lift={0} />);
  return shown.container.querySelector<HTMLElement>(".paper-line")!;
}

const text_node = (element: Element, index = 0): Text => {
  const walker = element.ownerDocument.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  let node = walker.nextNode();
  for (let i = 0; i < index; i++) node = walker.nextNode();
  return node as Text;
};

describe("dom_to_position", () => {
  it("counts a plain line from its first position", async () => {
    const line = await draw(line_of("hello world", 40));
    expect(dom_to_position(shown!.container, text_node(line), 5, false)).toBe(45);
    expect(dom_to_position(shown!.container, line, 1, true)).toBe(51);
  });

  it("maps each end through its own run's source, the end flag taking the run that ends at a boundary", async () => {
    const line = await draw(WITH_RUNS);
    const container = shown!.container;
    expect(dom_to_position(container, text_node(line, 1), 2, false)).toBe(110);
    expect(dom_to_position(container, text_node(line, 1), 0, false)).toBe(108);
    expect(dom_to_position(container, text_node(line, 0), 6, true)).toBe(106);
    expect(dom_to_position(container, text_node(line, 0), 0, false)).toBe(100);
    expect(dom_to_position(container, text_node(line, 1), 4, true)).toBe(112);
  });

  it("reads an empty line's no-break space as no text", async () => {
    const line = await draw(line_of("", 77));
    expect(line.textContent).toBe("\u00a0");
    expect(dom_to_position(shown!.container, text_node(line), 1, true)).toBe(77);
  });

  it("counts through a justified line's units", async () => {
    const line = await draw(line_of("他说 hello 世界", 10, { last: false }), "justify");
    expect(line.querySelectorAll(".paper-unit")).toHaveLength(5);
    expect(dom_to_position(shown!.container, text_node(line, 3), 1, false)).toBe(20);
  });

  it("gives nothing for a point outside every line or outside the container", async () => {
    const line = await draw(line_of("abc", 0));
    expect(dom_to_position(shown!.container, shown!.container, 0, false)).toBeNull();
    const elsewhere = document.createElement("div");
    document.body.append(elsewhere);
    expect(dom_to_position(elsewhere, text_node(line), 1, false)).toBeNull();
    elsewhere.remove();
  });
});

describe("drawing a line", () => {
  it("draws markup-like and control text as text, and a rule as a separator", async () => {
    const hostile = "<b>&amp;</b>\u0007";
    const line = await draw(line_of(hostile, 0));
    expect([line.textContent, line.querySelector("b"), line.dataset.units]).toEqual([hostile, null, String(hostile.length)]);
    await shown!.unmount();
    const rule = await draw(line_of("", 0, { rule: true }));
    expect(rule.querySelector(".paper-rule")?.getAttribute("role")).toBe("separator");
  });

  it("carries the runs, aligns by the row before the page default and leaves a paragraph's last line unjustified", async () => {
    const line = await draw({ ...WITH_RUNS, layout: { ...WITH_RUNS.layout, align: "center" } }, "justify");
    expect([line.dataset.align, line.style.textAlign, JSON.parse(line.dataset.runs!)[1].source]).toEqual(["center", "center", 108]);
    expect(line.querySelector("span")?.style.fontWeight).toBe("");
    expect(line.querySelectorAll("span")[1].style.fontWeight).toBe("700");
    await shown!.unmount();
    const last = await draw(line_of("两端 对齐", 0), "justify");
    expect([last.classList.contains("justified"), last.style.textAlign, last.style.left]).toEqual([false, "left", "74px"]);
  });
});
