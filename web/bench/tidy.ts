// Tidy runs on generated Chinese manuscripts against the bare CommonMark parse
// of the same text, then the parser's slow single-paragraph inputs as figures.
// Run: npm run bench:tidy
import { parser } from "@lezer/markdown";
import { tidy_text } from "../src/tidy/tidy_text";
import type { TidyMode } from "../src/tidy/tidy_types";
import { best_in_turns, manuscript, time_ms } from "./bench_support";

const MODES: TidyMode[] = ["corner", "curly", "blank", "renumber"];
const fmt = (ms: number) => `${ms.toFixed(1)} ms`.padStart(11);
const row = (...cells: string[]) => console.log(cells.map((cell, i) => (i === 0 ? cell.padEnd(28) : cell.padStart(16))).join(""));

const warm = manuscript(200_000);
for (let i = 0; i < 5; i++) for (const mode of MODES) tidy_text(warm, mode, 1);

const ROUNDS = 9;
console.log(`Generated manuscripts (best of ${ROUNDS}):`);
row("text", "parse", ...MODES, "worst / parse");
for (const size of [1_000_000, 4_000_000]) {
  const text = manuscript(size);
  const [parse, ...modes] = best_in_turns(ROUNDS, [() => parser.parse(text), ...MODES.map((mode) => () => tidy_text(text, mode, 1))]);
  row(`${size.toLocaleString("en")} characters`, fmt(parse), ...modes.map(fmt), `${(Math.max(...modes) / parse).toFixed(2)}×`);
}

const sample = manuscript(1_000_000);
const marks = tidy_text(sample, "curly", 1).edits.length;
console.log(`(${((marks / sample.length) * 1000).toFixed(0)} quotation marks changed per 1,000 characters in mode curly)`);

console.log("\nOne long paragraph (one run each):");
row("text", "parse", "corner");
const HOSTILE: [string, string][] = [
  ['"[a](" repeated, 40 KB', "[a](".repeat(10_000)],
  ['"[a](" repeated, 160 KB', "[a](".repeat(40_000)],
  ['"**a" repeated, 120 KB', "**a".repeat(40_000)],
];
for (const [name, text] of HOSTILE) {
  row(name, fmt(time_ms(() => parser.parse(text))), fmt(time_ms(() => tidy_text(text, "corner", 1))));
}
