// The emphasis that a Word import writes must be the emphasis the editor
// shows. The native tests check that each case's runs import as its
// Markdown and that the Word export's scanner reads that Markdown the same.
import { describe, expect, it } from "vitest";
import cases from "./imported_emphasis.json";
import { manuscript_markdown } from "./markdown_language";

interface Stretch {
  text: string;
  style?: string;
}

/** The visible text of `markdown` in stretches of one emphasis, as the editor's parser reads it. */
function editor_reading(markdown: string): Stretch[] {
  const length = markdown.length;
  const mark = new Array<boolean>(length).fill(false);
  const bold = new Array<number>(length).fill(0);
  const italic = new Array<number>(length).fill(0);
  manuscript_markdown()
    .language.parser.parse(markdown)
    .iterate({
      enter(node) {
        const count = node.name === "StrongEmphasis" ? bold : node.name === "Emphasis" ? italic : null;
        for (let at = node.from; at < node.to; at++) {
          if (node.name === "EmphasisMark") mark[at] = true;
          if (count) count[at]++;
        }
      },
    });
  const stretches: Stretch[] = [];
  for (let at = 0; at < length; at++) {
    if (mark[at]) continue;
    const style = `${bold[at] ? "b" : ""}${italic[at] ? "i" : ""}`;
    const last = stretches.at(-1);
    if (last && (last.style ?? "") === style) last.text += markdown[at];
    else stretches.push(style ? { text: markdown[at], style } : { text: markdown[at] });
  }
  return stretches;
}

describe("emphasis written by a Word import", () => {
  it.each(cases)("is read by the editor at the same characters: $case", ({ markdown, reads }) => {
    expect(editor_reading(markdown)).toEqual(reads);
  });
});
