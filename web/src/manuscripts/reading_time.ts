// The numbers of the details panel as the writer reads them.
import { text } from "../client/language";
import { MANUSCRIPTS_TEXTS } from "./manuscripts_texts";

const WORDS_PER_MINUTE = 400;

/** Minutes at 400 words a minute, rounded up, as hours and minutes from one hour on. */
export function reading_time(words: number, en: boolean): string {
  const minutes = Math.ceil(Math.max(0, words) / WORDS_PER_MINUTE);
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  const min = text(MANUSCRIPTS_TEXTS.minutes, en);
  if (hours === 0) return `${minutes}${min}`;
  const head = `${hours}${text(MANUSCRIPTS_TEXTS.hours, en)}`;
  return rest === 0 ? head : `${head} ${rest}${min}`;
}
