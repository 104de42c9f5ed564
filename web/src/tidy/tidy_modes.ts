// Blank lines and chapter numbers. Each walks the text once, front to back,
// asking the protected regions in ascending order and recording into one recorder.
import { CHAPTER_HEADING_NUMBER } from "../analysis/chapter_patterns";
import type { EditRecorder } from "./edit_recorder";
import type { ProtectedRegions } from "./protected_regions";

/** Calls `visit` with the bounds of each line; a final "\n" opens no further line. */
function for_each_line(source: string, visit: (start: number, end: number) => void): void {
  let start = 0;
  for (;;) {
    const line_break = source.indexOf("\n", start);
    if (line_break < 0) {
      visit(start, source.length);
      return;
    }
    visit(start, line_break);
    start = line_break + 1;
    if (start === source.length) return;
  }
}

/** Whether the line [start, end) holds only blanks (tabs, spaces, ideographic spaces, carriage returns), or nothing. */
export function is_blank(source: string, start: number, end: number): boolean {
  for (let i = start; i < end; i++) {
    const code = source.charCodeAt(i);
    if (code !== 0x20 && code !== 0x09 && code !== 0x3000 && code !== 0x0d) return false;
  }
  return true;
}

/** Keeps the first line of every run of blank lines outside protected regions. */
export function trim_blank_lines(source: string, regions: ProtectedRegions, recorder: EditRecorder): void {
  let after_blank = false;
  for_each_line(source, (start, end) => {
    // An empty line has no characters to test: its line break stands for it.
    const free = is_blank(source, start, end) && !regions.overlaps(start, Math.max(end, start + 1));
    if (free && after_blank) recorder.replace(start, end < source.length ? end + 1 : end, "");
    after_blank = free;
  });
}

/**
 * Numbers the level-one and level-two chapter headings in turn from `start`;
 * answers the number after the last one counted.
 */
export function renumber_chapters(source: string, regions: ProtectedRegions, recorder: EditRecorder, start: number): number {
  const heading = new RegExp(CHAPTER_HEADING_NUMBER);
  let number = start;
  for_each_line(source, (line_start) => {
    heading.lastIndex = line_start;
    const found = heading.exec(source);
    if (!found) return;
    const prefix_end = line_start + found[0].length;
    if (regions.overlaps(line_start, prefix_end)) return;
    const numerals_end = prefix_end - 1;
    recorder.replace(numerals_end - found[1].length, numerals_end, String(number));
    number++;
  });
  return number;
}
