// What the page's benchmarks share: a generated Chinese manuscript, and
// timings that take turns so a busy machine weighs on every run alike.

const CHINESE_DIGITS = "〇一二三四五六七八九";

export const chinese_numerals = (n: number) => [...String(n)].map((digit) => CHINESE_DIGITS[Number(digit)]).join("");

/**
 * One chapter of about 5,000 characters: narration with dialogue in both kinds
 * of quotes (a few marks in every hundred characters), code spans, a fence and
 * runs of blank lines.
 */
function chapter(n: number): string {
  const prose = [
    "她推开窗，风从河面上吹来，带着潮湿的气味。远处的钟声一下一下地敲着，像是在数着什么，又像是什么也不数。",
    "“明天再走吧，”他说，“雨太大了。”她没有回答，只是把‘旧信’又折了一遍，放回抽屉的最里面。",
    "街上的灯一盏一盏亮起来，卖糖的老人收了摊，推着车慢慢走远，车轮在石板路上响了很久才听不见。",
    '老陈在门口喊了一声"吃饭了"，屋里的人这才陆续走出来，桌上摆着 `三菜一汤` 和一壶热茶，谁也没有先动筷子。',
    "那一年的冬天格外长，河面结了厚厚的冰，孩子们在冰上追着跑，大人们站在岸边看，谁也不说话。",
    "「你还记得那年冬天吗？」她问。『记得，』他说，『雪下了整整三天，我们都以为春天不会来了。』",
  ];
  const paragraphs: string[] = [`## 第${n % 3 === 0 ? n : chinese_numerals(n)}章 雨夜`];
  for (let i = 0; paragraphs.join("\n\n").length < 4_800; i++) {
    paragraphs.push(prose[i % prose.length].repeat(1 + (i % 3)));
    if (i % 17 === 5) paragraphs.push("```\n“代码里的引号”不动\n\n\n# 第一章\n```");
    if (i % 7 === 3) paragraphs.push("\n\n");
  }
  return `${paragraphs.join("\n\n")}\n`;
}

export function manuscript(size: number): string {
  let text = "# 第一卷 江南\n\n";
  for (let n = 1; text.length < size; n++) text += chapter(n);
  return text.slice(0, size);
}

// With --expose-gc each run starts on a clean heap instead of paying for the garbage of the run before it.
const collect_garbage = (globalThis as { gc?: () => void }).gc ?? (() => {});

export function time_ms(run: () => void): number {
  collect_garbage();
  const start = performance.now();
  run();
  return performance.now() - start;
}

/** The best time of each run over rounds that take turns, so a busy machine weighs on all of them alike. */
export function best_in_turns(rounds: number, runs: (() => void)[]): number[] {
  const best = runs.map(() => Number.POSITIVE_INFINITY);
  for (let round = 0; round < rounds; round++) runs.forEach((run, i) => (best[i] = Math.min(best[i], time_ms(run))));
  return best;
}
