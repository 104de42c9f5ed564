// Parse times of hostile single paragraphs with the editor's bounded Markdown
// parser, against the unbounded CommonMark parser on the smaller sizes.
// Run: npm run bench
import { DocInput } from "@codemirror/language";
import { Text } from "@codemirror/state";
import { type Parser, TreeFragment } from "@lezer/common";
import { parser as unbounded } from "@lezer/markdown";
import { INLINE_WORK_LIMIT, inline_work, manuscript_markdown } from "../src/editor/markdown_language";
import { manuscript } from "./bench_support";

const bounded = manuscript_markdown().language.parser;

const HOSTILE: Record<string, (size: number) => string> = {
  '"[a](" repeated': (size) => "[a](".repeat(size / 4),
  '"**a" repeated': (size) => "**a".repeat(Math.ceil(size / 3)),
  '"![a](" repeated': (size) => "![a](".repeat(size / 5),
  '"[a](b (" + text': (size) => `[a](b (${"字".repeat(93)}`.repeat(size / 100),
  "one run of blanks": (size) => `a${" ".repeat(size - 2)}b`,
  '"`a``" repeated': (size) => "`a``".repeat(size / 4),
};

/** Chinese prose with one line per paragraph and no blank lines: one Markdown paragraph. */
function ordinary_paragraph(size: number): string {
  const lines = `${"她推开窗，风从河面上吹来，带着潮湿的气味。\n".repeat(9)}他说：“**明天**再走吧。”\n`;
  return lines.repeat(Math.ceil(size / lines.length));
}

function time_ms(run: () => void): number {
  const start = performance.now();
  run();
  return performance.now() - start;
}

function best_of(times: number, run: () => void): number {
  return Math.min(...Array.from({ length: times }, () => time_ms(run)));
}

/** The time of one keystroke in the middle of the paragraph, re-using the earlier tree. */
function keystroke_ms(parser: Parser, text: string): number {
  const tree = parser.parse(text);
  const at = text.length >> 1;
  const fragments = TreeFragment.applyChanges(TreeFragment.addTree(tree), [{ fromA: at, toA: at, fromB: at, toB: at + 1 }]);
  const edited = text.slice(0, at) + "x" + text.slice(at);
  return best_of(3, () => parser.parse(edited, fragments));
}

/** The largest size of a pattern that is still parsed inline: the worst case the bound allows. */
function largest_parsed(make: (size: number) => string): number {
  let low = 100;
  let high = 1_000_000;
  while (high - low > 100) {
    const middle = Math.round((low + high) / 200) * 100;
    if (inline_work(make(middle)) <= INLINE_WORK_LIMIT) low = middle;
    else high = middle;
  }
  return low;
}

const fmt = (ms: number) => `${ms.toFixed(1)} ms`.padStart(11);
const row = (...cells: string[]) => console.log(cells.map((cell, i) => (i === 0 ? cell.padEnd(24) : cell.padStart(20))).join(""));

for (let i = 0; i < 3; i++) bounded.parse(ordinary_paragraph(20_000));

console.log(`inline work limit: ${INLINE_WORK_LIMIT.toLocaleString("en")}\n`);
const TEXTS = { ...HOSTILE, "ordinary Chinese prose": ordinary_paragraph };
const parse_cell = (text: string) => `${inline_work(text) > INLINE_WORK_LIMIT ? "plain" : "inline"} ${fmt(best_of(3, () => bounded.parse(text)))}`;

console.log("Bounded parser, one paragraph (parse, and one keystroke inside it at 640 KB):");
row("text", "10 KB", "40 KB", "160 KB", "640 KB", "keystroke");
for (const [name, make] of Object.entries(TEXTS)) {
  const sizes = [10_000, 40_000, 160_000, 640_000].map((size) => parse_cell(make(size)));
  row(name, ...sizes, fmt(keystroke_ms(bounded, make(640_000))));
}

console.log("\nWorst case still parsed inline (largest size under the limit):");
row("text", "size", "bounded", "unbounded");
for (const [name, make] of Object.entries(TEXTS)) {
  const size = largest_parsed(make);
  const text = make(size);
  row(name, `${size}`, fmt(best_of(3, () => bounded.parse(text))), fmt(best_of(3, () => unbounded.parse(text))));
}

/** The median time of each of `keys` keystrokes typed one after the other at the end of `text`, each re-using the tree of the one before, read as the editor reads its text. */
function typing_at_end_ms(parser: Parser, text: string, keys: number): number {
  let doc = Text.of(text.split("\n"));
  let tree = parser.parse(new DocInput(doc));
  let fragments = TreeFragment.addTree(tree);
  const times: number[] = [];
  for (let key = 0; key < keys; key++) {
    const at = doc.length;
    doc = doc.replace(at, at, Text.of(["字"]));
    fragments = TreeFragment.applyChanges(TreeFragment.addTree(tree, fragments), [{ fromA: at, toA: at, fromB: at, toB: at + 1 }]);
    const start = performance.now();
    tree = parser.parse(new DocInput(doc), fragments);
    times.push(performance.now() - start);
  }
  return times.sort((a, b) => a - b)[keys >> 1];
}

console.log("\nTyping at the end of a generated manuscript (chapters, dialogue, a fence now and then): one key, median of 300 in a row:");
row("text", "key", "parse from scratch");
for (const size of [10_000, 1_000_000]) {
  const text = manuscript(size);
  const doc = Text.of(text.split("\n"));
  row(`${size.toLocaleString("en")} characters`, `${typing_at_end_ms(bounded, text, 300).toFixed(2)} ms`, fmt(best_of(3, () => bounded.parse(new DocInput(doc)))));
}

console.log("\nUnbounded parser for comparison, one paragraph:");
row("text", "10 KB", "20 KB", "40 KB");
for (const [name, make] of Object.entries(HOSTILE)) {
  row(name, ...[10_000, 20_000, 40_000].map((size) => fmt(time_ms(() => unbounded.parse(make(size))))));
}
