// Justified lines are drawn as a row of units spread across the line: a
// Latin word or a number stays whole, blanks and closing marks cling to what
// precedes them, opening marks to what follows, and every Chinese character
// stands alone.

export interface Unit {
  /** UTF-16 index of the unit in the line's text. */
  at: number;
  text: string;
}

const WORD_CLUSTER = /^[\p{Script=Latin}\p{Script=Greek}\p{Script=Cyrillic}\p{N}\p{M}'’_-]+$/u;
const BLANK_CLUSTER = /^\s+$/u;
const CLOSING_MARKS = new Set([..."，。！？；：、）》〉」』】〕〗〙〛”’…,.!?;:%)]}"]);
const OPENING_CLUSTER = /^[（《〈「『【〔〖〘〚“‘([{]+$/u;

const segmenter = new Intl.Segmenter("zh-Hans", { granularity: "grapheme" });

function begins_with_closing(cluster: string): boolean {
  return CLOSING_MARKS.has(String.fromCodePoint(cluster.codePointAt(0) ?? 0));
}

export function justify_units(text: string): Unit[] {
  const units: Unit[] = [];
  let previous = "";
  for (const { segment, index } of segmenter.segment(text)) {
    const last = units[units.length - 1];
    const joins =
      last !== undefined &&
      (OPENING_CLUSTER.test(previous) ||
        BLANK_CLUSTER.test(segment) ||
        begins_with_closing(segment) ||
        (WORD_CLUSTER.test(previous) && WORD_CLUSTER.test(segment)));
    if (joins) last.text += segment;
    else units.push({ at: index, text: segment });
    previous = segment;
  }
  return units;
}
