// The tags page: tagging the open document, filters, and the tagged documents.
import type { Item } from "../client/records";
import { text } from "../client/language";
import { Icon } from "../ui/Icon";
import type { ContextEntry } from "./ContextList";
import type { SectionProps } from "./IdeasSection";
import type { MaterialsModel } from "./materials_model";
import { all_tags, filtered_documents, tagged_documents } from "./tag_lists";
import { MATERIALS_TEXTS } from "./materials_texts";

function tags_of(model: MaterialsModel) {
  const documents = tagged_documents(model.state.materials?.tags ?? {});
  return { documents, tags: all_tags(documents) };
}

export function tag_entries(model: MaterialsModel): ContextEntry[] {
  return tags_of(model).tags.map((tag) => ({
    id: tag,
    name: tag,
    icon: "tag",
    active: model.state.filter === tag,
    select: () => model.toggle_filter(tag),
  }));
}

function TagForm({ model, en, at }: SectionProps & { at: Item }) {
  const { newTag } = model.state;
  const label = text(MATERIALS_TEXTS.tagCurrent, en);
  return (
    <form
      className="tag-form"
      onSubmit={(event) => {
        event.preventDefault();
        void model.add_tag(at);
      }}
    >
      <input
        type="text"
        aria-label={label}
        placeholder={label}
        value={newTag}
        onChange={(event) => model.type_tag(event.target.value)}
        onCompositionStart={model.composition_start}
        onCompositionEnd={(event) => model.composition_end(event.currentTarget.value)}
      />
      <button type="submit" disabled={newTag.trim() === ""}>
        {text(MATERIALS_TEXTS.add, en)}
      </button>
    </form>
  );
}

export function TagsSection({ model, en, at, open }: SectionProps & { at: Item | null; open: (item: Item) => void }) {
  const { documents, tags } = tags_of(model);
  const { filter, busy } = model.state;
  return (
    <div className="tags">
      {at && <TagForm model={model} en={en} at={at} />}
      {tags.length > 0 && (
        <div className="tag-filters">
          {tags.map((tag) => (
            <button key={tag} type="button" className="chip" aria-pressed={filter === tag} onClick={() => model.toggle_filter(tag)}>
              {tag}
            </button>
          ))}
        </div>
      )}
      {documents.length === 0 ? (
        <p className="materials-empty">{text(MATERIALS_TEXTS.noTagged, en)}</p>
      ) : (
        <ul className="tagged-list">
          {filtered_documents(documents, filter).map(({ rel, tags: own }) => (
            <li key={rel} className="tagged-row">
              <button type="button" className="tagged-doc" onClick={() => open({ root: model.root, rel })}>
                <Icon name="doc" size={15} />
                <span>{rel}</span>
              </button>
              {own.map((tag) => (
                <button key={tag} type="button" className="chip" title={text(MATERIALS_TEXTS.removeTag, en)} disabled={busy} onClick={() => void model.remove_tag(rel, tag)}>
                  {`${tag} ×`}
                </button>
              ))}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
