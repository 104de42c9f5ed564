// The statistics worker's model on generated Chinese manuscripts: a fresh
// analysis against its floor, one pass of the word pattern over the same text,
// and a keystroke (one character typed in the middle, then the answer).
// Run: npm run bench:analysis
import { AnalysisModel } from "../src/analysis/analysis_model";
import { best_in_turns, chinese_numerals } from "./bench_support";

const WORD = /\p{Script=Han}|[\p{Script=Latin}\p{N}]+/gu;

/** About 5,000 characters: a chapter heading (Markdown or a bare chapter line), prose with ideographic indents, now and then a fence. */
function chapter(n: number): string {
  const prose = [
    "　　她推开窗，风从河面上吹来，带着潮湿的气味。远处的钟声一下一下地敲着，像是在数着什么，又像是什么也不数。",
    "　　“明天再走吧，”他说，“雨太大了。”她没有回答，只是把旧信又折了一遍，放回抽屉的最里面。",
    "　　街上的灯一盏一盏亮起来，卖糖的老人收了摊，推着车慢慢走远，车轮在石板路上响了很久才听不见。Chapter 42 ends here.",
  ];
  const lines = [n % 2 === 0 ? `## 第${chinese_numerals(n)}章 雨夜 ##` : `第${n}章　风起`];
  for (let i = 0; lines.join("\n").length < 4_800; i++) {
    lines.push(prose[i % prose.length]);
    if (i % 23 === 7) lines.push("```\n# 第一章 不算\n```");
  }
  return `${lines.join("\n")}\n`;
}

function manuscript(size: number): string {
  let text = "# 第一卷 江南\n";
  for (let n = 1; text.length < size; n++) text += chapter(n);
  return text.slice(0, size);
}

function count_words(text: string): number {
  let count = 0;
  for (const _ of text.matchAll(WORD)) count++;
  return count;
}

const fmt = (ms: number) => `${ms.toFixed(2)} ms`.padStart(12);
const row = (...cells: string[]) => console.log(cells.map((cell, i) => (i === 0 ? cell.padEnd(24) : cell.padStart(16))).join(""));

const warm = manuscript(200_000);
for (let i = 0; i < 5; i++) AnalysisModel.of(warm).result();

const ROUNDS = 9;
console.log(`Generated manuscripts (best of ${ROUNDS}):`);
row("text", "word pattern", "fresh analysis", "fresh / words", "keystroke");
for (const size of [1_000_000, 4_000_000]) {
  const text = manuscript(size);
  const model = AnalysisModel.of(text);
  const middle = Math.floor(size / 2);
  let typed = 0;
  // Types and deletes in turn, so the text stays the same from round to round.
  const keystroke = () => {
    model.apply(typed++ % 2 === 0 ? [{ from: middle, to: middle, text: "字" }] : [{ from: middle, to: middle + 1, text: "" }]);
    model.result();
  };
  const [words, fresh, key] = best_in_turns(ROUNDS, [() => count_words(text), () => AnalysisModel.of(text).result(), keystroke]);
  const headings = model.result().headings.length;
  row(`${size.toLocaleString("en")} characters`, fmt(words), fmt(fresh), `${(fresh / words).toFixed(2)}×`, fmt(key));
  console.log(`  (${headings} headings)`);
}
