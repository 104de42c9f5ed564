// How a manuscript would be cut into chapter files, from its heading list.
import { is_chapter_title, is_volume_title } from "../analysis/chapter_patterns";
import type { Heading } from "../client/records";

/** "novel": volume and chapter titles decide; "levels": level-one headings open volumes. */
export type SplitMode = "novel" | "levels";

export interface SplitPart {
  from: number;
  title: string;
  volume: string;
  group: number;
}

const FRONT_MATTER = "卷前文字";

function volume_rule(headings: Heading[], mode: SplitMode): (heading: Heading) => boolean {
  if (mode === "novel" && headings.some((heading) => is_chapter_title(heading.title))) {
    return (heading) => is_volume_title(heading.title);
  }
  if (headings.some((heading) => heading.level === 2)) return (heading) => heading.level === 1;
  return () => false;
}

export function plan_split(headings: Heading[], mode: SplitMode): SplitPart[] {
  const opens_volume = volume_rule(headings, mode);
  const parts: SplitPart[] = [];
  if (headings.length === 0 || headings[0].from !== 0) parts.push({ from: 0, title: FRONT_MATTER, volume: "", group: 0 });
  let volume = "";
  let group = 0;
  for (const heading of headings) {
    if (opens_volume(heading)) {
      volume = heading.title;
      group += 1;
    }
    parts.push({ from: heading.from, title: heading.title, volume, group });
  }
  return parts;
}
