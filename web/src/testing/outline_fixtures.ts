import type { Heading, OutlineEntry } from "../client/records";
import type { OutlineNode } from "../outline/outline_node";

/** A tree written as label(child,child): one line shows the whole nesting. */
export function shape(node: OutlineNode): string {
  return node.children.length === 0 ? node.label : `${node.label}(${node.children.map(shape).join(",")})`;
}

/** Headings as [title, level, from]; `from` defaults to ten units per heading, starting at 10. */
export function entry(rel: string, headings: [string, number, number?][] = [], title = "书名", units = 1000): OutlineEntry {
  const listed: Heading[] = headings.map(([heading, level, from], index) => ({ from: from ?? 10 * (index + 1), line: index + 2, level, title: heading }));
  return { at: { root: "managed", rel }, revision: `rev-${rel}`, words: 100, units, title, headings: listed };
}

/** A tree from label(child,child) text, each node's id its label: the inverse of `shape`. */
export function tree(text: string): OutlineNode {
  let at = 0;
  const read = (): OutlineNode => {
    const start = at;
    while (at < text.length && !"(),".includes(text[at])) at += 1;
    const label = text.slice(start, at);
    const node: OutlineNode = { id: label, label, kind: "section", children: [], source: null };
    if (text[at] === "(") {
      do {
        at += 1;
        node.children.push(read());
      } while (text[at] === ",");
      at += 1;
    }
    return node;
  };
  return read();
}
