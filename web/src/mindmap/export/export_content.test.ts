// @vitest-environment jsdom
import type { MapFormat } from "../../client/records";
import { describe, expect, it } from "vitest";
import { tree } from "../../testing/outline_fixtures";
import type { OutlineNode } from "../../outline/outline_node";
import { export_map_content } from "./export_content";
import { xml_escape } from "./xml";

const DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>';
const TEXT = 'font-family="PingFang SC,Microsoft YaHei,sans-serif" font-size="14"';
const EDGE = 'fill="none" stroke="#a0a0a0" stroke-width="1.4"';

/** 长河 & <序> → (Tom's "book" → tab·here with U+0007 and a lone surrogate), B. */
function small_map(): OutlineNode {
  const map = tree("root(A(A1),B)");
  map.label = "长河 & <序>";
  map.children[0].label = `Tom's "book"`;
  map.children[0].children[0].label = "tab\there\u0007\ud800";
  return map;
}

function content(root: OutlineNode, format: MapFormat): string {
  const answer = export_map_content(root, format);
  if (!answer.ok) throw new Error(answer.message);
  return answer.content;
}

describe("xml_escape", () => {
  it.each([
    ["markup characters", `a & b < c > d " e ' f`, "a &amp; b &lt; c &gt; d &quot; e &apos; f"],
    ["characters XML forbids", "a\u0000b\u0007c\u000bd\u000ce\u001ff\ufffeg\uffffh", "abcdefgh"],
    ["tab and line ends", "a\tb\nc\rd", "a\tb\nc\rd"],
    ["unpaired surrogates, keeping pairs", "\ud800x\udc00y😀\udbff", "xy😀"],
    ["a surrogate left unpaired by a removed control character", "\ud83d\u0007\ude00", ""],
    ["entities already written", "&amp;", "&amp;amp;"],
  ])("handles %s", (_, text, escaped) => {
    expect(xml_escape(text)).toBe(escaped);
  });
});

describe("export_map_content", () => {
  it("draws the map as SVG with escaped labels", () => {
    expect(content(small_map(), "svg")).toBe(
      [
        `${DECLARATION}\n`,
        '<svg xmlns="http://www.w3.org/2000/svg" width="810" height="154" viewBox="0 0 810 154"><title>长河 &amp; &lt;序&gt;</title><rect width="100%" height="100%" fill="#fafafa"/>',
        `<path d="M250 76 C272.5 76 272.5 49.5 295 49.5" ${EDGE}/>`,
        `<path d="M515 49.5 C537.5 49.5 537.5 49.5 560 49.5" ${EDGE}/>`,
        `<path d="M250 76 C272.5 76 272.5 102.5 295 102.5" ${EDGE}/>`,
        '<rect x="30" y="56.5" width="220" height="39" rx="7" fill="#292929" stroke="#d3d3d3"/>',
        `<text x="40" y="78.5" ${TEXT} fill="#fff">长河 &amp; &lt;序&gt;</text>`,
        '<rect x="295" y="30" width="220" height="39" rx="7" fill="#fff" stroke="#d3d3d3"/>',
        `<text x="305" y="52" ${TEXT} fill="#292929">Tom&apos;s &quot;book&quot;</text>`,
        '<rect x="560" y="30" width="220" height="39" rx="7" fill="#fff" stroke="#d3d3d3"/>',
        `<text x="570" y="52" ${TEXT} fill="#292929">tab\there</text>`,
        '<rect x="295" y="83" width="220" height="39" rx="7" fill="#fff" stroke="#d3d3d3"/>',
        `<text x="305" y="105" ${TEXT} fill="#292929">B</text>`,
        "</svg>",
      ].join("\n"),
    );
  });

  it.each([
    [
      "opml",
      `${DECLARATION}\n<opml version="2.0"><head><title>长河 &amp; &lt;序&gt;</title></head><body><outline text="长河 &amp;amp; &amp;lt;序&amp;gt;"><outline text="Tom&apos;s &quot;book&quot;"><outline text="tab\there"></outline></outline><outline text="B"></outline></outline></body></opml>`,
    ],
    [
      "mm",
      `${DECLARATION}\n<map version="1.0.1"><node TEXT="长河 &amp; &lt;序&gt;"><node TEXT="Tom&apos;s &quot;book&quot;"><node TEXT="tab\there"></node></node><node TEXT="B"></node></node></map>`,
    ],
  ] as [MapFormat, string][])("writes the map as %s with escaped labels", (format, expected) => {
    expect(content(small_map(), format)).toBe(expected);
  });

  it.each([
    [
      "svg",
      [
        `${DECLARATION}\n`,
        '<svg xmlns="http://www.w3.org/2000/svg" width="280" height="101" viewBox="0 0 280 101"><title>R</title><rect width="100%" height="100%" fill="#fafafa"/>',
        '<rect x="30" y="30" width="220" height="39" rx="7" fill="#292929" stroke="#d3d3d3"/>',
        `<text x="40" y="52" ${TEXT} fill="#fff">R</text>`,
        "</svg>",
      ].join("\n"),
    ],
    ["opml", `${DECLARATION}\n<opml version="2.0"><head><title>R</title></head><body><outline text="R"></outline></body></opml>`],
    ["mm", `${DECLARATION}\n<map version="1.0.1"><node TEXT="R"></node></map>`],
  ] as [MapFormat, string][])("writes a root alone as %s", (format, expected) => {
    expect(content(tree("R"), format)).toBe(expected);
  });

  it("closes empty title and text elements", () => {
    const svg = content(tree(""), "svg");
    expect(svg).toContain("<title/>");
    expect(svg).toContain(`<text x="40" y="52" ${TEXT} fill="#fff"/>`);
    expect(content(tree(""), "opml")).toContain('<head><title/></head><body><outline text=""></outline>');
  });

  it("exports a chain deeper than the call stack allows", () => {
    let chain = tree("leaf");
    for (let level = 0; level < 20_000; level += 1) chain = { ...tree("n"), children: [chain] };
    for (const format of ["svg", "opml", "mm"] as MapFormat[]) expect(export_map_content(chain, format).ok).toBe(true);
  });

  it("answers an unknown format as a failure", () => {
    expect(export_map_content(tree("R"), "png" as MapFormat)).toEqual({ ok: false, message: "unknown map format: png" });
  });
});

describe("OPML read as its readers read it", () => {
  // An outline's text attribute is HTML inside XML: decoding the XML and
  // then the HTML must give each label back; the head's title is plain text.
  it("gives back labels with angle brackets and ampersands", () => {
    const labels = ["cat‹二进制文件>", "dpkg -L <package_name> |grep", "R&D &amp; <b>粗</b>"];
    const map = tree("root(A,B)");
    [map.label, map.children[0].label, map.children[1].label] = labels;
    const opml = new DOMParser().parseFromString(content(map, "opml"), "application/xml");
    const html_text = (markup: string) => new DOMParser().parseFromString(markup, "text/html").body.textContent;
    const texts = [...opml.querySelectorAll("outline")].map((outline) => html_text(outline.getAttribute("text") ?? ""));
    expect(texts).toEqual(labels);
    expect(opml.querySelector("title")?.textContent).toBe(labels[0]);
  });
});
