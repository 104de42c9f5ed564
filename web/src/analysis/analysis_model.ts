// Statistics and headings of a text kept as blocks, so that an edit
// re-analyses only the blocks it touches (plus later ones whose fence state changed).
import type { Edit, Heading, Metrics } from "../client/records";
import { CHAPTER_LINE, is_volume_word } from "./chapter_patterns";

export interface AnalysisBlock {
  text: string;
  words: number;
  chars: number;
  newlines: number;
  headings: Heading[];
  inFence: string;
  outFence: string;
}

const MAX_BLOCK_LINES = 256;
const MAX_BLOCK_UNITS = 16_384;

/** Cuts after a line break once a block holds 256 line breaks or 16,384 units; a longer single line stays whole. */
export function split_blocks(text: string): string[] {
  const blocks: string[] = [];
  let start = 0;
  let breaks = 0;
  for (let at = text.indexOf("\n"); at >= 0; at = text.indexOf("\n", at + 1)) {
    breaks++;
    if (breaks >= MAX_BLOCK_LINES || at + 1 - start >= MAX_BLOCK_UNITS) {
      blocks.push(text.slice(start, at + 1));
      start = at + 1;
      breaks = 0;
    }
  }
  if (start < text.length || blocks.length === 0) blocks.push(text.slice(start));
  return blocks;
}

const WORD = /\p{Script=Han}|[\p{Script=Latin}\p{N}]+/gu;
const NEEDS_GRAPHEMES = /[\u{10000}-\u{10FFFF}\uD800-\uDFFF\u200D\u1100-\u11FF\uA960-\uA97F\uD7B0-\uD7FF]|\p{M}/u;
// "s": a line is all a pattern sees, so "." takes a line separator too.
const FENCE_LINE = /^ {0,3}(`{3,}|~{3,})(.*)$/s;
const ATX_HEADING = /^ {0,3}(#{1,2})(?:[ \t]+(.*))?$/s;
// A closing run of "#" goes when a blank or tab stands before it or it is all there is.
const CLOSING_HASHES = /(^|[ \t])#+$/;
// Unicode white space, as the native outline trims: the ideographic space
// and the next-line character are in it, the byte-order mark is not.
const LEADING_WHITE_SPACE = /^\p{White_Space}+/u;
const TRAILING_WHITE_SPACE = /\p{White_Space}+$/u;
const WHITE_SPACE_ONLY = /^\p{White_Space}*$/u;
export const UNTITLED_HEADING = "无题标题";

// Characters that always form a grapheme cluster of one UTF-16 unit on their
// own: ASCII and Latin, general punctuation but the joiners, CJK without its
// combining marks, Hangul syllables, full-width forms without the sound marks.
const SINGLE_UNIT_LINE = /^[\u0000-\u02FF\u2000-\u200B\u200E-\u206F\u3000-\u3029\u3030-\u3098\u309B-\u9FFF\uAC00-\uD7A3\uFF00-\uFF9D\uFFA0-\uFFEF]*$/;

let graphemes: Intl.Segmenter | null = null;

function count_graphemes(line: string): number {
  if (SINGLE_UNIT_LINE.test(line)) return line.length;
  graphemes ??= new Intl.Segmenter("zh", { granularity: "grapheme" });
  let count = 0;
  for (const _ of graphemes.segment(line)) count++;
  return count;
}

/**
 * UTF-16 units, or grapheme clusters when the block holds characters made of
 * several units. Clusters never span a "\n", so lines are segmented one by one
 * and only where they hold more than single-unit characters (segmenting is slow).
 */
function count_characters(text: string): number {
  if (!NEEDS_GRAPHEMES.test(text)) return text.length;
  const lines = text.split("\n");
  return lines.reduce((sum, line) => sum + count_graphemes(line), lines.length - 1);
}

function count_words(text: string): number {
  let count = 0;
  for (const _ of text.matchAll(WORD)) count++;
  return count;
}

/** The fence state after a fence line, or null when the line is no fence line. */
function fence_after(line: string, fence: string): string | null {
  const match = FENCE_LINE.exec(line);
  if (!match) return null;
  const [, run, rest] = match;
  if (fence === "") return run[0] === "`" && rest.includes("`") ? fence : run;
  return run[0] === fence[0] && run.length >= fence.length && WHITE_SPACE_ONLY.test(rest) ? "" : fence;
}

function trim_white_space(text: string): string {
  return text.replace(LEADING_WHITE_SPACE, "").replace(TRAILING_WHITE_SPACE, "");
}

/** The text after the "#"s, trimmed at its end, then without its closing run, then trimmed. */
function markdown_title(rest: string): string {
  return trim_white_space(rest.replace(TRAILING_WHITE_SPACE, "").replace(CLOSING_HASHES, "$1")) || UNTITLED_HEADING;
}

function heading_of(line: string): { level: number; title: string } | null {
  const atx = ATX_HEADING.exec(line);
  if (atx) return { level: atx[1].length, title: markdown_title(atx[2] ?? "") };
  const chapter = CHAPTER_LINE.exec(line);
  if (chapter) return { level: is_volume_word(chapter[1]) ? 1 : 2, title: trim_white_space(line) };
  return null;
}

export function analyse_block(text: string, inFence: string): AnalysisBlock {
  const headings: Heading[] = [];
  let fence = inFence;
  let newlines = 0;
  for (let start = 0; start <= text.length; ) {
    const end = text.indexOf("\n", start);
    const line = text.slice(start, end < 0 ? text.length : end);
    const after_fence = fence_after(line, fence);
    if (after_fence !== null) fence = after_fence;
    else if (fence === "") {
      const heading = heading_of(line);
      if (heading) headings.push({ from: start, line: newlines + 1, ...heading });
    }
    if (end < 0) break;
    newlines++;
    start = end + 1;
  }
  return { text, words: count_words(text), chars: count_characters(text), newlines, headings, inFence, outFence: fence };
}

function analyse_pieces(text: string, fence: string): AnalysisBlock[] {
  const blocks: AnalysisBlock[] = [];
  for (const piece of split_blocks(text)) {
    const block = analyse_block(piece, fence);
    blocks.push(block);
    fence = block.outFence;
  }
  return blocks;
}

export const OUT_OF_RANGE = "编辑位置超出当前版本";

export class AnalysisModel {
  private constructor(public blocks: AnalysisBlock[]) {}

  static of(text: string): AnalysisModel {
    return new AnalysisModel(analyse_pieces(text, ""));
  }

  /** The block holding a position and the offset in it; a boundary belongs to the earlier block. */
  locate(position: number): { index: number; offset: number } {
    let remaining = position;
    for (let index = 0; index < this.blocks.length; index++) {
      const length = this.blocks[index].text.length;
      if (length >= remaining) return { index, offset: remaining };
      remaining -= length;
    }
    throw new Error(OUT_OF_RANGE);
  }

  /** Applies edits given in positions of the text before all of them, last first. */
  apply(edits: readonly Edit[]): void {
    for (let i = edits.length - 1; i >= 0; i--) this.apply_one(edits[i]);
  }

  private apply_one(edit: Edit): void {
    const start = this.locate(edit.from);
    const end = this.locate(edit.to);
    const last = Math.min(this.blocks.length - 1, end.index + 1);
    const region =
      this.blocks[start.index].text.slice(0, start.offset) +
      edit.text +
      this.blocks[end.index].text.slice(end.offset) +
      (last > end.index ? this.blocks[last].text : "");
    let fence = start.index > 0 ? this.blocks[start.index - 1].outFence : "";
    const pieces = region === "" && this.blocks.length > last - start.index + 1 ? [] : analyse_pieces(region, fence);
    this.blocks.splice(start.index, last - start.index + 1, ...pieces);
    if (pieces.length > 0) fence = pieces[pieces.length - 1].outFence;
    for (let i = start.index + pieces.length; i < this.blocks.length && this.blocks[i].inFence !== fence; i++) {
      this.blocks[i] = analyse_block(this.blocks[i].text, fence);
      fence = this.blocks[i].outFence;
    }
  }

  result(): Metrics {
    let words = 0;
    let characters = 0;
    let newlines = 0;
    let offset = 0;
    const headings: Heading[] = [];
    for (const block of this.blocks) {
      for (const heading of block.headings) headings.push({ ...heading, from: heading.from + offset, line: heading.line + newlines });
      words += block.words;
      characters += block.chars;
      newlines += block.newlines;
      offset += block.text.length;
    }
    return { words, characters, lines: newlines + 1, headings };
  }
}
