// The outline tab: the summary, the filter and the rows of the book outline.
import type { OutlineEntry } from "../client/records";
import { text } from "../client/language";
import type { OutlineNode, OutlineRow } from "../outline/outline_node";
import { Icon } from "../ui/Icon";
import { VirtualList } from "../ui/VirtualList";
import { OUTLINE_ROW_HEIGHT, row_indent, summary_line } from "./outline_page_model";
import { OUTLINEPAGE_TEXTS } from "./outlinepage_texts";

export interface OutlineListProps {
  en: boolean;
  entries: OutlineEntry[];
  rows: OutlineRow[];
  rootHasSource: boolean;
  filter: string;
  setFilter: (text: string) => void;
  /** Restarts the list's scrolling when the document filter changes. */
  listKey: string;
  go: (node: OutlineNode) => void;
  chapterMap: (node: OutlineNode) => void;
}

const icon_of = (node: OutlineNode) => (node.kind === "folder" ? "folder" : node.kind === "file" ? "doc" : "outline");

export function OutlineList({ en, entries, rows, rootHasSource, filter, setFilter, listKey, go, chapterMap }: OutlineListProps) {
  const field_name = text(OUTLINEPAGE_TEXTS.filterField, en);
  const map_name = text(OUTLINEPAGE_TEXTS.chapterMap, en);
  return (
    <>
      <div className="atlas-summary">
        <span>{summary_line(entries, en)}</span>
        <input type="search" aria-label={field_name} placeholder={text(OUTLINEPAGE_TEXTS.filterPlaceholder, en)} value={filter} onChange={(event) => setFilter(event.target.value)} />
      </div>
      <VirtualList
        key={listKey}
        items={rows}
        height={OUTLINE_ROW_HEIGHT}
        label={text(OUTLINEPAGE_TEXTS.chapterList, en)}
        className="book-outline-list"
        row={({ node, depth }) => (
          <div key={node.id} className="book-outline-row" style={{ paddingLeft: row_indent(depth, rootHasSource) }}>
            <button type="button" className="outline-go" title={node.label} disabled={!node.source} onClick={() => go(node)}>
              <Icon name={icon_of(node)} size={15} />
              <span>{node.label}</span>
            </button>
            {node.source && (
              <button type="button" className="tool map-link" title={text(OUTLINEPAGE_TEXTS.chapterMapTip, en)} aria-label={`${map_name} · ${node.label}`} onClick={() => chapterMap(node)}>
                <Icon name="map" size={15} />
              </button>
            )}
          </div>
        )}
      />
    </>
  );
}
