// The trash page: every trashed entry with restore, permanent deletion behind
// a confirmation, and a read-only preview of the selected one.
import type { RefObject } from "react";
import type { CallCommand } from "../client/commands";
import { base_name } from "../client/items";
import type { ContextEntry } from "./ContextList";
import type { SectionProps } from "./IdeasSection";
import type { MaterialsModel } from "./materials_model";
import type { PurgeRequest } from "./records";
import { TrashPreview } from "./TrashPreview";
import { pick } from "./texts";

export const TRASH_EMPTY = ["废纸篓为空。", "Trash is empty."] as const;

const trash_pairs = (model: MaterialsModel): [string, string][] => Object.entries(model.state.materials?.trash ?? {});

/** The entry list's rows: choosing one shows it on the page, removing one asks to confirm. */
export function trash_entries(model: MaterialsModel, page: RefObject<HTMLElement | null>): ContextEntry[] {
  const at_next_frame = (selector: string, step: (element: HTMLElement) => void) =>
    requestAnimationFrame(() => {
      const element = page.current?.querySelector<HTMLElement>(selector);
      if (element) step(element);
    });
  return trash_pairs(model).map(([key, rel], index) => ({
    id: key,
    name: base_name(rel),
    detail: rel,
    icon: "doc",
    active: model.state.selected === key,
    select: () => {
      model.select(key);
      at_next_frame(`[data-trash-index="${index}"] .trash-entry`, (button) => {
        button.scrollIntoView({ block: "nearest" });
        button.focus();
      });
    },
    remove: () => {
      if (model.ask_purge([key], false)) at_next_frame(".purge-confirm button", (button) => button.focus());
    },
  }));
}

function purge_question({ keys, label, all }: PurgeRequest, en: boolean): string {
  if (all) return en ? `Permanently delete ${keys.length} items from ${label}?` : `清空「${label}」的 ${keys.length} 项？`;
  return en ? `Permanently delete “${label}”?` : `彻底删除「${label}」？`;
}

function PurgeConfirm({ model, en, purge }: SectionProps & { purge: PurgeRequest }) {
  const { busy } = model.state;
  return (
    <div className="purge-confirm" role="group" aria-label={pick(["确认永久删除", "Confirm permanent deletion"], en)}>
      <p>{purge_question(purge, en)}</p>
      <p>{pick(["确认后将无法通过废纸篓还原。", "These items cannot be restored from Trash afterwards."], en)}</p>
      <button type="button" disabled={busy} onClick={model.cancel_purge}>
        {pick(["取消", "Cancel"], en)}
      </button>
      <button type="button" className="danger" disabled={busy} onClick={() => void model.confirm_purge()}>
        {purge.all ? pick(["确认清空", "Confirm empty"], en) : pick(["确认删除", "Confirm delete"], en)}
      </button>
    </div>
  );
}

export function TrashSection({ model, en, call }: SectionProps & { call: CallCommand }) {
  const { busy, purge, selected } = model.state;
  const pairs = trash_pairs(model);
  const locked = busy || purge !== null;
  return (
    <div className="trash">
      <div className="trash-head">
        <button type="button" disabled={locked || pairs.length === 0} onClick={() => model.ask_purge(pairs.map(([key]) => key), true)}>
          {pick(["清空废纸篓", "Empty Trash"], en)}
        </button>
      </div>
      {purge && <PurgeConfirm model={model} en={en} purge={purge} />}
      {pairs.length === 0 ? (
        <p className="materials-empty">{pick(TRASH_EMPTY, en)}</p>
      ) : (
        <ul className="trash-list">
          {pairs.map(([key, rel], index) => (
            <li key={key} className="trash-row" data-trash-index={index}>
              <div className="trash-line">
                <button type="button" className="trash-entry" aria-expanded={selected === key} onClick={() => model.toggle(key)}>
                  <span className="trash-name">{base_name(rel)}</span>
                  <span className="trash-rel">{rel}</span>
                </button>
                <button type="button" disabled={locked} onClick={() => void model.restore(key)}>
                  {pick(["还原", "Restore"], en)}
                </button>
                <button type="button" disabled={locked} onClick={() => model.ask_purge([key], false)}>
                  {pick(["彻底删除", "Delete permanently"], en)}
                </button>
              </div>
              {selected === key && <TrashPreview key={key} root={model.root} entry={key} en={en} call={call} />}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
