// Markdown support for the manuscript, with a bound on inline parsing.
//
// The inline parser is not linear on hostile text inside one paragraph: every
// "](" scans forward for a destination, every link scans back over all earlier
// delimiters, emphasis closers scan back for openers, inline code and HTML scan
// forward to the end, and each blank of a long run scans the rest of the run.
// One paragraph of "[a](" repeated takes seconds at 40 KB and minutes at
// 640 KB, in one uninterruptible step of the parse. So before a paragraph or
// heading is parsed inline, a linear pass bounds the work those scans could
// do; past the limit the text is left plain.
import { commonmarkLanguage, markdown } from "@codemirror/lang-markdown";
import type { LanguageSupport } from "@codemirror/language";
import type { InlineContext, MarkdownConfig } from "@lezer/markdown";

/** Bound of `inline_work` beyond which inline text stays plain (about 10 ms of parsing at worst). */
export const INLINE_WORK_LIMIT = 2_000_000;

const enum Code {
  Tab = 9,
  Newline = 10,
  Space = 32,
  Bang = 33,
  DoubleQuote = 34,
  Ampersand = 38,
  Quote = 39,
  OpenParen = 40,
  Star = 42,
  Less = 60,
  OpenBracket = 91,
  Backslash = 92,
  CloseBracket = 93,
  Underscore = 95,
  Backtick = 96,
}

function is_white(code: number): boolean {
  return code === Code.Space || code === Code.Tab || code === Code.Newline;
}

function opens_title(code: number): boolean {
  return code === Code.DoubleQuote || code === Code.Quote || code === Code.OpenParen;
}

/**
 * An upper bound of the inline parser's steps on `text`: its length, the
 * forward scans of link destinations (to the next white space) and of link
 * titles (to the end), the backward scans of link ends and emphasis closers
 * over the delimiters and elements (each bounded by their count), the scans
 * of inline code and HTML (to the end), and the scans inside runs of blanks.
 */
export function inline_work(text: string): number {
  const n = text.length;
  let parts = 0;
  let link_ends = 0;
  let emphasis = 0;
  let forward = 0;
  let blank_run = 0;
  let blanks = 0;
  // Scanning from the end: the nearest white space to the right, whether the
  // first solid character after it may open a link title, and the nearest solid character.
  let next_white = n;
  let title_after_white = false;
  let solid_code = -1;
  for (let p = n - 1; p >= 0; p--) {
    const code = text.charCodeAt(p);
    if (code === Code.Space) {
      blank_run++;
      blanks += blank_run;
      if (blank_run === 1) parts++; // a run of blanks makes at most one hard break
    } else blank_run = 0;
    switch (code) {
      case Code.CloseBracket:
        link_ends++;
        parts++;
        if (text.charCodeAt(p + 1) === Code.OpenParen) forward += title_after_white ? n - p : next_white - p;
        break;
      case Code.Star:
      case Code.Underscore:
        emphasis++;
        parts++;
        break;
      case Code.Backtick:
      case Code.Less:
        forward += n - p;
        parts++;
        break;
      case Code.OpenBracket:
      case Code.Bang:
      case Code.Backslash:
      case Code.Ampersand:
        parts++;
        break;
    }
    if (is_white(code)) {
      next_white = p;
      title_after_white = opens_title(solid_code);
    } else solid_code = code;
  }
  return n + forward + blanks + (link_ends + emphasis) * parts;
}

function over_budget(cx: InlineContext, position: number): number {
  if (position !== cx.offset) return -1;
  return inline_work(cx.text) > INLINE_WORK_LIMIT ? cx.end : -1;
}

/** Runs first at the start of every inline section; consuming it all leaves it plain. */
export const inline_budget: MarkdownConfig = {
  parseInline: [{ name: "InlineBudget", before: "Escape", parse: (cx, _next, position) => over_budget(cx, position) }],
};

export function manuscript_markdown(): LanguageSupport {
  return markdown({ base: commonmarkLanguage, completeHTMLTags: false, extensions: [inline_budget] });
}
