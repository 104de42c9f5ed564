// The views that exist so far. A menu id, button or tab that opens a view
// missing here does nothing, so no empty page ever shows in its place; each
// view adds itself when it lands.
import type { MaterialsKind, PageKind } from "./root_state";

export type ViewKind = PageKind | MaterialsKind | "word" | "inspector";

export const BUILT_VIEWS: ReadonlySet<ViewKind> = new Set<ViewKind>([
  "word", "notes", "tags", "trash", "split", "manage", "inspector", "settings", "guide", "keys", "find", "search", "atlas",
]);

export const has_built_view = (kind: ViewKind): boolean => BUILT_VIEWS.has(kind);
