// One tidy run over one manuscript text: the edits of one mode, never applied here.
import { EditRecorder } from "./edit_recorder";
import { ProtectedRegions } from "./protected_regions";
import { CORNER_QUOTES, CURLY_QUOTES, convert_quotes } from "./quote_marks";
import { renumber_chapters, trim_blank_lines } from "./tidy_modes";
import type { TidyMode, TidyResult } from "./tidy_types";

export const INVALID_START = "INVALID_START";
export const MAX_START = 9_999_999;

export const is_valid_start = (start: number): boolean => Number.isSafeInteger(start) && start >= 1 && start <= MAX_START;

/** Throws "INVALID_START" for a start that is not a whole number from 1 to 9,999,999; any text gets a result. */
export function tidy_text(source: string, mode: TidyMode, start: number): TidyResult {
  if (!is_valid_start(start)) throw new Error(INVALID_START);
  const regions = ProtectedRegions.of(source);
  const recorder = new EditRecorder(source);
  let next_number = start;
  switch (mode) {
    case "corner":
      convert_quotes(source, regions, recorder, CORNER_QUOTES);
      break;
    case "curly":
      convert_quotes(source, regions, recorder, CURLY_QUOTES);
      break;
    case "blank":
      trim_blank_lines(source, regions, recorder);
      break;
    case "renumber":
      next_number = renumber_chapters(source, regions, recorder, start);
      break;
  }
  return { edits: recorder.edits, sample: recorder.sample, nextNumber: next_number };
}
