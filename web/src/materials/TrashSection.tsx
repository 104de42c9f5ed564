// The trash page: every trashed entry with restore, permanent deletion behind
// a confirmation, and a read-only preview of the selected one.
import { type RefObject, useLayoutEffect, useRef } from "react";
import type { CallCommand } from "../client/commands";
import { base_name } from "../client/items";
import { text } from "../client/language";
import type { ContextEntry } from "./ContextList";
import type { SectionProps } from "./IdeasSection";
import type { MaterialsModel } from "./materials_model";
import type { PurgeRequest } from "./records";
import { MATERIALS_TEXTS, purge_question } from "./materials_texts";
import { TrashPreview } from "./TrashPreview";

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

/**
 * A dialog on the page: it takes the focus when it opens, however it was
 * asked for; Enter takes its default button, the deletion, unless another
 * of its buttons has the focus, and Escape cancels, as in the other dialogs.
 */
function PurgeConfirm({ model, en, purge }: SectionProps & { purge: PurgeRequest }) {
  const { busy } = model.state;
  const group = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => group.current?.focus({ preventScroll: true }), []);
  return (
    <div
      ref={group}
      className="purge-confirm"
      role="group"
      tabIndex={-1}
      aria-label={text(MATERIALS_TEXTS.confirmPurge, en)}
      onKeyDown={(event) => {
        if (event.nativeEvent.isComposing) return;
        if (event.key === "Escape") {
          event.stopPropagation();
          model.cancel_purge();
        } else if (event.key === "Enter" && event.target === event.currentTarget) {
          event.preventDefault();
          if (!busy) void model.confirm_purge();
        }
      }}
    >
      <p>{purge_question(purge, en)}</p>
      <p>{text(MATERIALS_TEXTS.purgeWarning, en)}</p>
      <button type="button" disabled={busy} onClick={model.cancel_purge}>
        {text(MATERIALS_TEXTS.cancel, en)}
      </button>
      <button type="button" className="danger" disabled={busy} onClick={() => void model.confirm_purge()}>
        {purge.all ? text(MATERIALS_TEXTS.confirmEmpty, en) : text(MATERIALS_TEXTS.confirmDelete, en)}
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
