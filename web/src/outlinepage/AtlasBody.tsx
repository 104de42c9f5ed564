// The outline page's body: a loading or empty line, or the shown tab's list or map.
import type { ReactNode } from "react";
import { item_key } from "../client/items";
import type { Item } from "../client/records";
import { text } from "../client/language";
import type { OutlineNode } from "../outline/outline_node";
import { ChapterControls } from "./ChapterControls";
import { OutlineList } from "./OutlineList";
import type { Atlas } from "./OutlinePage";
import { book_map_key, chapter_map_key } from "./outline_page_model";
import { OUTLINEPAGE_TEXTS } from "./outlinepage_texts";

export interface AtlasBodyProps {
  atlas: Atlas;
  en: boolean;
  empty: string;
  map: (source: OutlineNode, at: Item, storageKey: string) => ReactNode;
}

export function AtlasBody({ atlas, en, empty, map }: AtlasBodyProps) {
  const { entries, pick, book, scope, documentFilter, chapterMapTree } = atlas;
  if (atlas.loading) return <p className="atlas-loading">{text(OUTLINEPAGE_TEXTS.reading, en)}</p>;
  if (entries.length === 0) return <p className="atlas-empty">{empty}</p>;
  if (atlas.tab === "outline") {
    return (
      <OutlineList
        en={en}
        entries={entries}
        rows={atlas.shown}
        rootHasSource={book.source !== null}
        filter={atlas.filter}
        setFilter={atlas.setFilter}
        listKey={documentFilter ? item_key(documentFilter) : ""}
        go={(node) => void atlas.go(node)}
        chapterMap={atlas.openChapterMap}
      />
    );
  }
  if (atlas.tab === "book") return map(book, scope, book_map_key(scope));
  if (!pick) return null;
  return (
    <>
      <ChapterControls en={en} entries={entries} pick={pick} disabled={atlas.blocked} choose={atlas.setChoice} />
      {chapterMapTree
        ? map(chapterMapTree, pick.entry.at, chapter_map_key(pick.entry, pick.chapter.node))
        : atlas.error === "" && <p className="atlas-loading">{text(OUTLINEPAGE_TEXTS.building, en)}</p>}
    </>
  );
}
