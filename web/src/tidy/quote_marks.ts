// Quotation marks rewritten in one style. An ASCII " has no direction of its
// own: its neighbours decide first, and only where they leave it open does
// the count of quotations open decide. The count goes on over line breaks,
// since hard-wrapped and soft-wrapped paragraphs break quotations anywhere,
// and starts again at a blank line, a heading of either kind or a chapter
// line, whatever ends the lines: a mark left
// unclosed misleads at most the rest of its paragraph, or in a novel of one
// line per paragraph the rest of its chapter, never the rest of a book.
import { CHAPTER_LINE } from "../analysis/chapter_patterns";
import type { EditRecorder } from "./edit_recorder";
import type { ProtectedRegions } from "./protected_regions";
import { is_blank } from "./tidy_modes";

export interface QuoteStyle {
  open_double: string;
  close_double: string;
  open_single: string;
  close_single: string;
}

export const CORNER_QUOTES: QuoteStyle = { open_double: "「", close_double: "」", open_single: "『", close_single: "』" };
export const CURLY_QUOTES: QuoteStyle = { open_double: "“", close_double: "”", open_single: "‘", close_single: "’" };

const QUOTE_MARKS = /["“”「」『』‘’]/g;
const RIGHT_SINGLE = "’";

// What may stand before a quotation that begins: the line start or white
// space, an opening bracket or quote, a colon. Commas, enumeration commas and
// dashes are left out on purpose: they end quoted speech as often as they
// lead into it ("好的，"他说), so after them the open quotations decide.
const LEADS_IN = /^[\s\p{Ps}\p{Pi}：:]$/u;
// What may follow a quotation that ends: the line end or white space, a
// closing bracket or quote, or a mark that ends a clause.
const FOLLOWS_END = /^[\s\p{Pe}\p{Pf}。．，、；：！？…,.;:!?]$/u;

const is_ascii_letter = (code: number) => (code >= 65 && code <= 90) || (code >= 97 && code <= 122);

/** A ’ between two ASCII letters is an apostrophe (don’t), not a quotation mark. */
function is_word_apostrophe(source: string, at: number): boolean {
  return source[at] === RIGHT_SINGLE && is_ascii_letter(source.charCodeAt(at - 1)) && is_ascii_letter(source.charCodeAt(at + 1));
}

const is_low_surrogate = (code: number) => code >= 0xdc00 && code <= 0xdfff;

/** The whole character that ends just before `at` (both halves of a surrogate pair). */
function character_before(source: string, at: number): string {
  const pair = at >= 2 && is_low_surrogate(source.charCodeAt(at - 1)) && !is_low_surrogate(source.charCodeAt(at - 2));
  return source.slice(pair ? at - 2 : at - 1, at);
}

/** Whether the neighbours of the ASCII " at `at` make it open (true), close (false) or leave it undecided (null). */
function opens_by_neighbours(source: string, at: number): boolean | null {
  const opens = at === 0 || LEADS_IN.test(character_before(source, at));
  const closes = at + 1 === source.length || FOLLOWS_END.test(String.fromCodePoint(source.codePointAt(at + 1) ?? 0));
  return opens === closes ? null : opens;
}

// Lines are tried without their "\r": a text from Windows ends them "\r\n".
const ATX_HEADING = / {0,3}#{1,6}(?:[ \t]|\r?$)/my;
// The line under a setext heading's text (and, after a blank line, a rule).
const SETEXT_UNDERLINE = / {0,3}(?:=+|-+)[ \t]*\r?$/my;
const CHAPTER_START = /[ \t\u3000]{0,3}第/y;

const line_end_of = (source: string, start: number): number => {
  const line_break = source.indexOf("\n", start);
  return line_break < 0 ? source.length : line_break;
};

const is_setext_underline = (source: string, start: number): boolean => {
  SETEXT_UNDERLINE.lastIndex = start;
  return SETEXT_UNDERLINE.test(source);
};

/**
 * A line where no quotation goes on: a blank line, a heading of either kind
 * (its text or its underline) or a chapter line.
 */
function ends_quotations(source: string, start: number, end: number): boolean {
  if (is_blank(source, start, end)) return true;
  ATX_HEADING.lastIndex = start;
  if (ATX_HEADING.test(source) || is_setext_underline(source, start)) return true;
  if (end < source.length && is_setext_underline(source, end + 1)) return true;
  // Only a line that opens with "第" can be a chapter line: no other is copied out to be tried.
  CHAPTER_START.lastIndex = start;
  if (!CHAPTER_START.test(source)) return false;
  const text_end = source[end - 1] === "\r" ? end - 1 : end;
  return CHAPTER_LINE.test(source.slice(start, text_end));
}

/** Whether a line from the one that starts at `from` to the one that starts at `to` (both included) ends quotations. */
function any_line_ends_quotations(source: string, from: number, to: number): boolean {
  for (let start = from; start <= to; ) {
    const end = line_end_of(source, start);
    if (ends_quotations(source, start, end)) return true;
    start = end + 1;
  }
  return false;
}

/**
 * Rewrites every quotation mark in the chosen style. “ and 「 open, ” and 」
 * close; the single marks have fixed directions and leave the count alone.
 */
export function convert_quotes(source: string, regions: ProtectedRegions, recorder: EditRecorder, style: QuoteStyle): void {
  const marks = new RegExp(QUOTE_MARKS);
  let depth = 0;
  // The line of the last mark.
  let line_start = 0;
  let line_end = -1;
  for (let found = marks.exec(source); found; found = marks.exec(source)) {
    const at = found.index;
    if (at > line_end) {
      const next_line_start = source.lastIndexOf("\n", at - 1) + 1;
      // The last mark's line, those passed since and this one; only while a quotation is open.
      if (depth > 0 && any_line_ends_quotations(source, line_start, next_line_start)) depth = 0;
      line_start = next_line_start;
      line_end = line_end_of(source, at);
    }
    if (regions.overlaps(at, at + 1) || is_word_apostrophe(source, at)) continue;
    let insert: string;
    switch (found[0]) {
      case "『":
      case "‘":
        insert = style.open_single;
        break;
      case "』":
      case "’":
        insert = style.close_single;
        break;
      default: {
        const opens = found[0] === '"' ? (opens_by_neighbours(source, at) ?? depth === 0) : found[0] === "“" || found[0] === "「";
        depth = opens ? depth + 1 : Math.max(0, depth - 1);
        insert = opens ? style.open_double : style.close_double;
      }
    }
    recorder.replace(at, at + 1, insert);
  }
}
