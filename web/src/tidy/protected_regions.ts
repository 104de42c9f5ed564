// The places of a manuscript that tidying must leave alone (code, raw HTML,
// link targets and titles, escapes), found by one CommonMark parse.
import { parser } from "@lezer/markdown";

const PROTECTED_NODES = [
  "FencedCode",
  "CodeBlock",
  "InlineCode",
  "HTMLTag",
  "HTMLBlock",
  "CommentBlock",
  "ProcessingInstructionBlock",
  "Autolink",
  "URL",
  "LinkTitle",
  "Escape",
];

const is_protected: boolean[] = parser.nodeSet.types.map((type) => PROTECTED_NODES.includes(type.name));

/**
 * The protected regions of a text, disjoint and ascending. Queries must come
 * with non-decreasing starts: the cursor only moves forward, which keeps a
 * whole pass linear in the text.
 */
export class ProtectedRegions {
  private next = 0;

  /** `bounds` holds from and to of each region in turn. */
  private constructor(private readonly bounds: number[]) {}

  static of(source: string): ProtectedRegions {
    const bounds: number[] = [];
    const cursor = parser.parse(source).cursor();
    let more = true;
    while (more) {
      if (is_protected[cursor.type.id]) {
        bounds.push(cursor.from, cursor.to);
        // Nothing inside a protected node can matter: step over its children.
        more = cursor.next(false);
      } else {
        more = cursor.next();
      }
    }
    return new ProtectedRegions(bounds);
  }

  /** Whether some region overlaps [from, to). */
  overlaps(from: number, to: number): boolean {
    const bounds = this.bounds;
    while (this.next < bounds.length && bounds[this.next + 1] <= from) this.next += 2;
    return this.next < bounds.length && bounds[this.next] < to;
  }
}
