// The volumes and chapters of one folder in stored order, each moved up or
// down one place at a time.
import { useState } from "react";
import { base_name } from "../client/items";
import type { Change, Item, Tree } from "../client/records";
import { type TextPair, text } from "../client/language";
import { ScopePicker } from "../manuscripts/ScopePicker";
import { WorkspacePage } from "../ui/WorkspacePage";
import { Icon } from "../ui/Icon";
import { type Direction, can_move, folder_entries, move_change } from "./chapter_moves";
import { CHAPTERS_TEXTS } from "./chapters_texts";

export interface ChapterManagerProps {
  tree: Tree;
  folder: Item;
  en: boolean;
  close: () => void;
  /** Sends a move through the library queue; resolves when it has ended, failed or not. */
  move: (change: Change) => Promise<void>;
}

const ARROWS: Record<Direction, { sign: string; label: TextPair }> = {
  up: { sign: "↑", label: CHAPTERS_TEXTS.moveUp },
  down: { sign: "↓", label: CHAPTERS_TEXTS.moveDown },
};

interface MoveButtonProps {
  direction: Direction;
  name: string;
  en: boolean;
  disabled: boolean;
  action: () => void;
}

function MoveButton({ direction, name, en, disabled, action }: MoveButtonProps) {
  const { sign, label } = ARROWS[direction];
  return (
    <button type="button" className="chapter-move" aria-label={`${text(label, en)} ${name}`} disabled={disabled} onClick={action}>
      {sign}
    </button>
  );
}

export function ChapterManager({ tree, folder, en, close, move }: ChapterManagerProps) {
  const [shown, setShown] = useState(folder);
  const [busy, setBusy] = useState(false);
  const entries = folder_entries(tree, shown);

  const run = async (change: Change | null) => {
    if (!change || busy) return;
    setBusy(true);
    await move(change);
    setBusy(false);
  };

  return (
    <WorkspacePage title={text(CHAPTERS_TEXTS.manage, en)} en={en} close={close}>
      <div className="chapter-page">
        <ScopePicker dir={shown} tree={tree} select={setShown} en={en} />
        {entries.length === 0 ? (
          <p className="chapter-empty">{text(CHAPTERS_TEXTS.noChapters, en)}</p>
        ) : (
          <ul className="chapter-list">
            {entries.map((entry, index) => (
              <li key={entry.rel} className="chapter-row">
                <button type="button" className="chapter-name" title={entry.rel} disabled={!entry.folder} onClick={() => setShown({ root: shown.root, rel: entry.rel })}>
                  <Icon name={entry.folder ? "folder" : "doc"} size={15} />
                  <span>{entry.title || base_name(entry.rel)}</span>
                </button>
                {(["up", "down"] as const).map((direction) => (
                  <MoveButton
                    key={direction}
                    direction={direction}
                    name={base_name(entry.rel)}
                    en={en}
                    disabled={busy || !can_move(entries, index, direction)}
                    action={() => void run(move_change(entries, index, shown, direction))}
                  />
                ))}
              </li>
            ))}
          </ul>
        )}
      </div>
    </WorkspacePage>
  );
}
