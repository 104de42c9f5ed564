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
import { Language, LanguageSupport } from "@codemirror/language";
import { type Input, Parser, type PartialParse, Tree, TreeFragment } from "@lezer/common";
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

/** The first piece of an unchanged stretch; every further piece is about as long as the text before it. */
const FIRST_PIECE = 4096;

/**
 * Where a piece that should end near `pos` ends: right after the line break
 * that follows a block of `tree`, found by going down through the groups of
 * blocks that hold `pos` until one is at most `group` long. The parser takes
 * such a piece in whole groups, without going down into the one it would
 * otherwise end inside.
 */
function block_end_near(tree: Tree, pos: number, group: number): number {
  let node = tree;
  let start = 0;
  for (;;) {
    let index = node.children.length - 1;
    if (index < 0) return pos;
    while (index > 0 && start + node.positions[index] > pos) index--;
    const child = node.children[index];
    const from = start + node.positions[index];
    if (!(child instanceof Tree && child.type.isAnonymous && child.length > group && from + child.length > pos)) return from + child.length + 1;
    node = child;
    start = from;
  }
}

/** Cuts an unchanged stretch of the previous tree into pieces that about double in length, each ending after a block, the last where the stretch ends. */
export function pieces_of(fragment: TreeFragment): TreeFragment[] {
  const pieces: TreeFragment[] = [];
  for (let from = fragment.from; ; ) {
    const length = Math.max(FIRST_PIECE, from);
    const end = block_end_near(fragment.tree, from + length + fragment.offset, length / 4) - fragment.offset;
    const to = end > from ? end : from + length;
    const last = to >= fragment.to - FIRST_PIECE / 2;
    const first = pieces.length === 0;
    pieces.push(new TreeFragment(from, last ? fragment.to : to, fragment.tree, fragment.offset, first && fragment.openStart, last && fragment.openEnd));
    if (last) return pieces;
    from = to;
  }
}

/**
 * After an edit the Markdown parser starts again at the top and takes over
 * the blocks of the previous tree that the edit left alone. It takes a group
 * of blocks whole only when the group is at most a quarter as long as the
 * text before it, and it decides that once for each unchanged stretch: so a
 * stretch that begins at the top is taken block by block, which in a
 * manuscript of tens of thousands of paragraphs costs tens of milliseconds a
 * key. Handed the same stretch in pieces that about double in length, it
 * decides again at each piece and takes each in a few groups; as each piece
 * ends after a block, it never goes down into a group that a piece would end
 * inside, which at a million characters was most of the work. The tree is
 * the same.
 */
class PiecewiseReuse extends Parser {
  constructor(private readonly inner: Parser) {
    super();
  }

  createParse(input: Input, fragments: readonly TreeFragment[], ranges: readonly { from: number; to: number }[]): PartialParse {
    return this.inner.startParse(input, fragments.flatMap(pieces_of), ranges);
  }
}

export function manuscript_markdown(): LanguageSupport {
  const support = markdown({ base: commonmarkLanguage, completeHTMLTags: false, extensions: [inline_budget] });
  const { data, parser, name } = support.language;
  return new LanguageSupport(new Language(data, new PiecewiseReuse(parser), [], name), support.support);
}
