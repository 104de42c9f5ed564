// The trash page: every trashed entry with restore, permanent deletion behind
// a confirmation, and a read-only preview of the selected one.
import type { RefObject } from "react";
import type { CallCommand } from "../client/commands";
import { base_name } from "../client/items";
import { text } from "../client/language";
import type { ContextEntry } from "./ContextList";
import type { SectionProps } from "./IdeasSection";
import type { MaterialsModel } from "./materials_model";
import type { PurgeRequest } from "./records";
import { MATERIALS_TEXTS, purge_question } from "./materials_texts";
import { TrashPreview } from "./TrashPreview";
import { PermanentConfirm } from "./PermanentConfirm";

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
    remove: () => void model.ask_purge([key], false),
  }));
}

function PurgeConfirm({ model, en, purge }: SectionProps & { purge: PurgeRequest }) {
  return (
    <PermanentConfirm
      className="purge-confirm"
      label={text(MATERIALS_TEXTS.confirmPurge, en)}
      cancelText={text(MATERIALS_TEXTS.cancel, en)}
      confirmText={text(purge.all ? MATERIALS_TEXTS.confirmEmpty : MATERIALS_TEXTS.confirmDelete, en)}
      busy={model.state.busy}
      lockCancel
      cancel={model.cancel_purge}
      confirm={() => void model.confirm_purge()}
    >
      <p>{purge_question(purge, en)}</p>
      <p>{text(MATERIALS_TEXTS.purgeWarning, en)}</p>
    </PermanentConfirm>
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
          {text(MATERIALS_TEXTS.emptyTrash, en)}
        </button>
      </div>
      {purge && <PurgeConfirm model={model} en={en} purge={purge} />}
      {pairs.length === 0 ? (
        <p className="materials-empty">{text(MATERIALS_TEXTS.trashEmpty, en)}</p>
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
                  {text(MATERIALS_TEXTS.restore, en)}
                </button>
                <button type="button" disabled={locked} onClick={() => model.ask_purge([key], false)}>
                  {text(MATERIALS_TEXTS.deletePermanently, en)}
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
