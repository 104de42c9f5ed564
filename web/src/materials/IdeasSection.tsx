// The ideas page: the composer with its stored draft, and the saved ideas.
import type { RefObject } from "react";
import { text } from "../client/language";
import type { MaterialsModel } from "./materials_model";
import type { ContextEntry } from "./ContextList";
import { MATERIALS_TEXTS } from "./materials_texts";
import { PermanentConfirm } from "./PermanentConfirm";

export interface SectionProps {
  model: MaterialsModel;
  en: boolean;
}

/** The entry list's rows: choosing one loads it and brings the composer into view. */
export function idea_entries(model: MaterialsModel, composer: () => HTMLTextAreaElement | null): ContextEntry[] {
  const { materials, draft } = model.state;
  return (materials?.notes ?? []).map((idea, index) => ({
    id: String(index),
    name: idea,
    icon: "idea",
    active: draft.index === index,
    select: () => {
      model.choose_idea(index);
      composer()?.scrollIntoView({ block: "nearest" });
      requestAnimationFrame(() => composer()?.focus());
    },
  }));
}

/** An idea with its Delete; the confirmation opens on a line below, so it never stands where Delete was clicked. */
function IdeaRow({ model, idea, index, en }: SectionProps & { idea: string; index: number }) {
  const { busy, deleting } = model.state;
  const asking = deleting === index;
  return (
    <li className="idea-row">
      <div className="idea-line">
        <button type="button" className="idea-text" onClick={() => model.choose_idea(index)}>
          {idea}
        </button>
        <button type="button" disabled={asking} onClick={() => model.ask_delete(index)}>
          {text(MATERIALS_TEXTS.delete, en)}
        </button>
      </div>
      {asking && (
        <PermanentConfirm
          className="confirm-inline"
          cancelText={text(MATERIALS_TEXTS.cancel, en)}
          confirmText={text(MATERIALS_TEXTS.confirmDelete, en)}
          busy={busy}
          cancel={() => model.ask_delete(null)}
          confirm={() => void model.confirm_delete()}
        />
      )}
    </li>
  );
}

export function IdeasSection({ model, en, composer }: SectionProps & { composer: RefObject<HTMLTextAreaElement | null> }) {
  const { draft, materials } = model.state;
  const notes = materials?.notes ?? [];
  return (
    <div className="ideas">
      <div className="idea-composer">
        <textarea
          ref={composer}
          aria-label={text(MATERIALS_TEXTS.ideaText, en)}
          placeholder={text(MATERIALS_TEXTS.ideaPlaceholder, en)}
          value={draft.text}
          onChange={(event) => model.type_idea(event.target.value)}
          onCompositionStart={model.composition_start}
          onCompositionEnd={(event) => model.composition_end(event.currentTarget.value)}
        />
        <div className="idea-actions">
          {draft.index !== undefined && (
            <button type="button" onClick={model.cancel_edit}>
              {text(MATERIALS_TEXTS.cancelEditing, en)}
            </button>
          )}
          <button type="button" className="primary" disabled={draft.text.trim() === ""} onClick={() => void model.save_idea()}>
            {text(MATERIALS_TEXTS.saveIdea, en)}
          </button>
        </div>
      </div>
      {notes.length === 0 ? (
        <p className="materials-empty">{text(MATERIALS_TEXTS.noIdeas, en)}</p>
      ) : (
        <ul className="idea-list">
          {notes.map((idea, index) => (
            <IdeaRow key={`${index}:${idea}`} model={model} idea={idea} index={index} en={en} />
          ))}
        </ul>
      )}
    </div>
  );
}
