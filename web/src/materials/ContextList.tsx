// The entry list that materials views and the outline page put into the
// middle column: fixed rows in a virtual list, drawn into the host element.
import { createPortal } from "react-dom";
import { text } from "../client/language";
import { Icon } from "../ui/Icon";
import type { IconName } from "../ui/icons";
import { VirtualList } from "../ui/VirtualList";
import { LOADING, MATERIALS_TEXTS } from "./materials_texts";

export const CONTEXT_ROW_HEIGHT = 60;

export interface ContextEntry {
  id: string;
  name: string;
  detail?: string;
  icon: IconName;
  active: boolean;
  select: () => void;
  remove?: () => void;
}

export interface ContextListProps {
  host: HTMLElement | null;
  label: string;
  entries: readonly ContextEntry[];
  busy: boolean;
  disabled: boolean;
  empty: string;
  en: boolean;
}

function ContextRow({ entry, disabled, en }: { entry: ContextEntry; disabled: boolean; en: boolean }) {
  const remove_label = text(MATERIALS_TEXTS.deletePermanently, en);
  return (
    <div className="context-row">
      <button
        type="button"
        className="context-choice"
        title={entry.detail ?? entry.name}
        aria-pressed={entry.active}
        disabled={disabled}
        onClick={entry.select}
      >
        <Icon name={entry.icon} size={15} />
        <span className="context-text">
          <span className="context-name">{entry.name}</span>
          {entry.detail !== undefined && <span className="context-detail">{entry.detail}</span>}
        </span>
      </button>
      {entry.remove && (
        <button
          type="button"
          className="tool context-remove"
          title={remove_label}
          aria-label={`${remove_label} · ${entry.name}`}
          disabled={disabled}
          onClick={entry.remove}
        >
          <Icon name="trash" size={15} />
        </button>
      )}
    </div>
  );
}

export function ContextList({ host, label, entries, busy, disabled, empty, en }: ContextListProps) {
  if (!host) return null;
  let body;
  if (busy) body = <p className="context-empty">{text(LOADING, en)}</p>;
  else if (entries.length === 0) body = <p className="context-empty">{empty}</p>;
  else {
    body = (
      <VirtualList
        items={entries}
        height={CONTEXT_ROW_HEIGHT}
        label={label}
        className="context-list"
        row={(entry) => <ContextRow key={entry.id} entry={entry} disabled={disabled} en={en} />}
      />
    );
  }
  return createPortal(body, host);
}
