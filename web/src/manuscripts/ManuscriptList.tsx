import { memo } from "react";
import { base_name, same_item } from "../client/items";
import type { Item, Tree, TreeNode } from "../client/records";
import { text } from "../client/language";
import { document_title } from "../tree/tree_rows";
import { Icon } from "../ui/Icon";
import { VirtualList } from "../ui/VirtualList";
import { MANUSCRIPTS_TEXTS } from "./manuscripts_texts";
import { folder_cards, folder_title } from "./places";

export const CARD_PITCH = 63;

export interface ManuscriptListProps {
  tree: Tree;
  dir: Item;
  current: Item | null;
  en: boolean;
  filter: string;
  setFilter: (text: string) => void;
  open: (item: Item) => void;
  context: (item: Item, x: number, y: number) => void;
  /** Asks to move a document to the trash, naming it by its title (its file name when untitled). */
  trash: (item: Item, name: string) => void;
}

/** The documents directly in the current folder, with a filter. */
export const ManuscriptList = memo(function ManuscriptList({ tree, dir, current, en, filter, setFilter, open, context, trash }: ManuscriptListProps) {
  const cards = folder_cards(tree, dir, filter);
  const filter_label = text(MANUSCRIPTS_TEXTS.filter, en);
  const trash_label = text(MANUSCRIPTS_TEXTS.trash, en);
  const card = (node: TreeNode) => {
    const item = { root: dir.root, rel: node.rel };
    const name = base_name(node.rel);
    return (
      <div key={node.rel} className="doc-card-row">
        <button
          type="button"
          className={same_item(item, current) ? "doc-card current" : "doc-card"}
          onClick={() => open(item)}
          onContextMenu={(event) => {
            event.preventDefault();
            context(item, event.clientX, event.clientY);
          }}
        >
          <span className="card-title">{document_title(node, en)}</span>
          <span className="card-name">{name}</span>
        </button>
        <button type="button" className="card-trash" title={trash_label} aria-label={`${trash_label} · ${name}`} onClick={() => trash(item, node.title || name)}>
          <Icon name="trash" size={15} />
        </button>
      </div>
    );
  };
  return (
    <div className="manuscript-list">
      <h2 className="list-context">
        <span className="list-title">{folder_title(tree, dir, en)}</span>
        <span className="list-count">{cards.length}</span>
      </h2>
      <label className="filter">
        <Icon name="search" size={14} />
        <input type="search" value={filter} placeholder={filter_label} aria-label={filter_label} onChange={(event) => setFilter(event.target.value)} />
      </label>
      {cards.length > 0 ? (
        <VirtualList className="cards" items={cards} height={CARD_PITCH} label={text(MANUSCRIPTS_TEXTS.list, en)} row={card} />
      ) : (
        <p className="empty-list">{text(filter !== "" ? MANUSCRIPTS_TEXTS.noMatch : MANUSCRIPTS_TEXTS.noManuscripts, en)}</p>
      )}
    </div>
  );
});
