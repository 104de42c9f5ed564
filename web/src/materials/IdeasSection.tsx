// The ideas page: the composer with its stored draft, and the saved ideas.
import type { RefObject } from "react";
import type { MaterialsModel } from "./materials_model";
import type { ContextEntry } from "./ContextList";
import { pick } from "./texts";

export const NO_IDEAS = ["还没有已保存的灵感。", "No saved ideas yet."] as const;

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

function IdeaRow({ model, idea, index, en }: SectionProps & { idea: string; index: number }) {
  const { busy, deleting } = model.state;
  return (
    <li className="idea-row">
      <button type="button" className="idea-text" onClick={() => model.choose_idea(index)}>
        {idea}
      </button>
      {deleting === index ? (
        <span className="confirm-inline">
          <button type="button" onClick={() => model.ask_delete(null)}>
            {pick(["取消", "Cancel"], en)}
          </button>
          <button type="button" className="danger" disabled={busy} onClick={() => void model.confirm_delete()}>
            {pick(["确认删除", "Confirm delete"], en)}
          </button>
        </span>
      ) : (
        <button type="button" onClick={() => model.ask_delete(index)}>
          {pick(["删除", "Delete"], en)}
        </button>
      )}
    </li>
  );
}

export function IdeasSection({ model, en, composer }: SectionProps & { composer: RefObject<HTMLTextAreaElement | null> }) {
  const { draft, busy, materials } = model.state;
  const notes = materials?.notes ?? [];
  return (
    <div className="ideas">
      <div className="idea-composer">
        <textarea
          ref={composer}
          aria-label={pick(["灵感内容", "Idea text"], en)}
          placeholder={pick(["记下一个念头…", "Write down an idea…"], en)}
          value={draft.text}
          onChange={(event) => model.type_idea(event.target.value)}
        />
        <div className="idea-actions">
          {draft.index !== undefined && (
            <button type="button" onClick={model.cancel_edit}>
              {pick(["取消编辑", "Cancel editing"], en)}
            </button>
          )}
          <button type="button" className="primary" disabled={busy || draft.text.trim() === ""} onClick={() => void model.save_idea()}>
            {pick(["保存灵感", "Save idea"], en)}
          </button>
        </div>
      </div>
      {notes.length === 0 ? (
        <p className="materials-empty">{pick(NO_IDEAS, en)}</p>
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
