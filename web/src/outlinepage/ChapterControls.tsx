// The chapter tab's two selects: which manuscript, and which of its chapters.
import type { OutlineEntry } from "../client/records";
import { item_key } from "../client/items";
import { text } from "../client/language";
import { document_outline } from "../outline/book_tree";
import { type ChapterChoice, type ChapterPick, chapter_options } from "./outline_page_model";
import { OUTLINEPAGE_TEXTS } from "./outlinepage_texts";

export interface ChapterControlsProps {
  en: boolean;
  entries: OutlineEntry[];
  pick: ChapterPick;
  disabled: boolean;
  choose: (choice: ChapterChoice) => void;
}

export function ChapterControls({ en, entries, pick, disabled, choose }: ChapterControlsProps) {
  const { entry, chapter } = pick;
  return (
    <div className="chapter-controls">
      <select
        aria-label={text(OUTLINEPAGE_TEXTS.chooseManuscript, en)}
        disabled={disabled}
        value={item_key(entry.at)}
        onChange={(event) => {
          const chosen = entries.find((candidate) => item_key(candidate.at) === event.target.value);
          if (chosen) choose({ at: chosen.at, id: document_outline(chosen).id });
        }}
      >
        {entries.map((candidate) => (
          <option key={item_key(candidate.at)} value={item_key(candidate.at)}>
            {candidate.at.rel}
          </option>
        ))}
      </select>
      <select aria-label={text(OUTLINEPAGE_TEXTS.chooseChapter, en)} disabled={disabled} value={chapter.node.id} onChange={(event) => choose({ at: entry.at, id: event.target.value })}>
        {chapter_options(entry, en).map((option) => (
          <option key={option.id} value={option.id}>
            {option.label}
          </option>
        ))}
      </select>
    </div>
  );
}
