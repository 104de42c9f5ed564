// Stands in for the middle column's entry list of the materials views until
// both land together; same props, plain rows drawn into the host element.
import { createPortal } from "react-dom";
import { Icon } from "../ui/Icon";
import type { IconName } from "../ui/icons";

export interface ContextEntry {
  id: string;
  name: string;
  detail?: string;
  icon: IconName;
  active: boolean;
  select: () => void;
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

export function ContextList({ host, label, entries, busy, disabled, empty, en }: ContextListProps) {
  if (!host) return null;
  if (busy) return createPortal(<p className="context-empty">{en ? "Loading…" : "正在读取…"}</p>, host);
  if (entries.length === 0) return createPortal(<p className="context-empty">{empty}</p>, host);
  return createPortal(
    <div className="context-list" role="navigation" aria-label={label}>
      {entries.map((entry) => (
        <div className="context-row" key={entry.id}>
          <button type="button" className="context-choice" title={entry.detail ?? entry.name} aria-pressed={entry.active} disabled={disabled} onClick={entry.select}>
            <Icon name={entry.icon} size={15} />
            <span className="context-text">
              <span className="context-name">{entry.name}</span>
              {entry.detail !== undefined && <span className="context-detail">{entry.detail}</span>}
            </span>
          </button>
        </div>
      ))}
    </div>,
    host,
  );
}
