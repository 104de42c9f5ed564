// Writes the three exported forms of one small map and has other programs
// read them back: xmllint (well-formed; FreeMind nesting by XPath), pandoc
// (OPML as nested headers) and rsvg-convert (the SVG's size).
// Run from web/: node_modules/.bin/vite-node scripts/check-map-exports.mjs
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { export_map_content } from "../src/mindmap/export/export_content";
import { layout_map } from "../src/mindmap/layout";

const node = (label, ...children) => ({ id: label, label, kind: "section", children, source: null });

// A tall label under a deeper first child leaves the map's height fractional.
const map = node(
  "长河 & <序>",
  node("很长的标题".repeat(16), node("第一章", node("雨"), node("夜")), node("第二章")),
  node(`Tom's "book"\t<b>`, node("bell\u0007 and \ud800 gone")),
  node("尾声"),
);

const failures = [];
const expect_equal = (what, actual, expected) => {
  if (JSON.stringify(actual) !== JSON.stringify(expected)) failures.push(`${what}: got ${JSON.stringify(actual)}, want ${JSON.stringify(expected)}`);
};
const run = (program, ...args) => execFileSync(program, args, { encoding: "utf8" });

/** Pre-order of [node, depth, XPath position steps]. */
function walk(root) {
  const rows = [];
  const visit = (current, depth, steps) => {
    rows.push([current, depth, steps]);
    current.children.forEach((child, index) => visit(child, depth + 1, [...steps, index + 1]));
  };
  visit(root, 0, [1]);
  return rows;
}

/** The label as an XML reader gives an attribute back: forbidden characters gone, tabs and line ends as blanks. */
function attribute_value(label) {
  const kept = label.replace(/[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, "");
  return kept.replace(/[\t\n\r]/g, " ");
}

function png_size(file) {
  const bytes = readFileSync(file);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

const folder = mkdtempSync(join(tmpdir(), "penwick-map-"));
try {
  const files = {};
  for (const format of ["svg", "opml", "mm"]) {
    const answer = export_map_content(map, format);
    if (!answer.ok) throw new Error(answer.message);
    files[format] = join(folder, `map.${format}`);
    writeFileSync(files[format], answer.content);
    run("xmllint", "--noout", files[format]);
  }
  const rows = walk(map);

  const levels = [...run("pandoc", "-f", "opml", "-t", "native", files.opml).matchAll(/Header\s+(\d+)/g)].map((match) => Number(match[1]));
  expect_equal("OPML headers", levels, rows.map(([, depth]) => depth + 1));

  const { width, height } = layout_map(map);
  if (Number.isInteger(height)) failures.push(`the map's height ${height} should be fractional`);
  run("rsvg-convert", files.svg, "-o", join(folder, "map.png"));
  // rsvg-convert rounds a fractional size up to whole pixels.
  expect_equal("SVG picture size", png_size(join(folder, "map.png")), [Math.ceil(width), Math.ceil(height)]);

  expect_equal("FreeMind node count", run("xmllint", "--xpath", "count(//node)", files.mm).trim(), String(rows.length));
  for (const [current, , steps] of rows) {
    const path = `/map${steps.map((step) => `/node[${step}]`).join("")}`;
    expect_equal(`FreeMind ${path}`, run("xmllint", "--xpath", `string(${path}/@TEXT)`, files.mm).replace(/\n$/, ""), attribute_value(current.label));
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}

if (failures.length > 0) {
  console.error(failures.join("\n"));
  process.exit(1);
}
console.log("map exports: xmllint, pandoc and rsvg-convert read all three files back");
