// The tagged documents and the tags a tags page shows.

export interface TaggedDocument {
  rel: string;
  tags: string[];
}

/** Documents with at least one tag, in the stored order. */
export function tagged_documents(tags: Record<string, string[]>): TaggedDocument[] {
  return Object.entries(tags)
    .filter(([, list]) => list.length > 0)
    .map(([rel, list]) => ({ rel, tags: list }));
}

/** Every tag in use, once, sorted by UTF-16 code units. */
export function all_tags(documents: readonly TaggedDocument[]): string[] {
  return [...new Set(documents.flatMap((document) => document.tags))].sort();
}

/** A filter on a tag nobody carries any more shows every tagged document. */
export function filtered_documents(documents: TaggedDocument[], filter: string): TaggedDocument[] {
  if (!documents.some((document) => document.tags.includes(filter))) return documents;
  return documents.filter((document) => document.tags.includes(filter));
}
