// Formatting a whole generated manuscript of 1,000,000 characters that holds
// 5,000 style bands: "h2" and "bold" over every line, each applied to the
// editor state with its history and bands (goal: under 100 ms each). Beside
// each figure, a peer from the same run: typing one character at the end of
// the same state, which moves every band too. Run: npm run bench:format
import { history } from "@codemirror/commands";
import { EditorSelection, EditorState } from "@codemirror/state";
import type { Band, Styles } from "../src/client/records";
import { band_extensions } from "../src/editor/band_field";
import { type TextStyle, format_selection } from "../src/formatting/format_selection";

const CHARACTERS = 1_000_000;
const BANDS = 5_000;
const RUNS = 15;

function manuscript(): string {
  const lines: string[] = [];
  let length = 0;
  for (let index = 0; length < CHARACTERS; index += 1) {
    const line = index % 40 === 0 ? `第${index / 40 + 1}章 夜雨` : index % 3 === 2 ? "" : "他推开门，风从河面吹进来，灯火一晃，屋里的人都抬起头来看他。".repeat(2);
    lines.push(line);
    length += line.length + 1;
  }
  return lines.join("\n");
}

function bands(length: number): Styles {
  const size: Band[] = [];
  const leading: Band[] = [];
  const spacing = Math.floor(length / (BANDS / 2));
  for (let from = 0; from + 20 < length && size.length < BANDS / 2; from += spacing) {
    size.push({ from, to: from + 12, value: 22 });
    leading.push({ from: from + 15, to: from + 20, value: 2 });
  }
  return { size, leading };
}

function timed(step: () => void): number[] {
  const times: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    const start = performance.now();
    step();
    times.push(performance.now() - start);
  }
  return times.sort((a, b) => a - b);
}

const median = (times: number[]) => times[times.length >> 1];

const text = manuscript();
const state = EditorState.create({
  doc: text,
  selection: EditorSelection.single(0, text.length),
  extensions: [history(), band_extensions(bands(text.length))],
});
const typing = timed(() => void state.update({ changes: { from: state.doc.length, insert: "字" } }).state);
console.log(`${state.doc.length} characters, ${state.doc.lines} lines, ${BANDS} bands; typing one character: median ${median(typing).toFixed(1)} ms`);
for (const style of ["h2", "bold"] as TextStyle[]) {
  const times = timed(() => void state.update(format_selection(state, style)).state);
  console.log(`format_selection ${style} over every line: median ${median(times).toFixed(1)} ms, best ${times[0].toFixed(1)} ms (goal < 100 ms)`);
}
