// Helpers every view uses on items, relative paths and file-system paths.
import type { Item } from "./records";

/** The compact JSON of [root, rel]: the key of expanded folders and of stored carets. */
export function item_key(item: Item): string {
  return JSON.stringify([item.root, item.rel]);
}

export function same_item(a: Item | null | undefined, b: Item | null | undefined): boolean {
  return !!a && !!b && a.root === b.root && a.rel === b.rel;
}

export function parent_rel(rel: string): string {
  const cut = rel.lastIndexOf("/");
  return cut < 0 ? "" : rel.slice(0, cut);
}

export function base_name(rel: string): string {
  return rel.slice(rel.lastIndexOf("/") + 1);
}

export function parent_item(item: Item): Item {
  return { root: item.root, rel: parent_rel(item.rel) };
}

function strip_trailing_slashes(path: string): string {
  return path.replace(/\/+$/, "");
}

/** The display name of a file-system path, for Unix and Windows forms alike. */
export function path_label(path: string): string {
  if (path === "") return "";
  if (path.startsWith("/") && !path.startsWith("//")) {
    const trimmed = strip_trailing_slashes(path);
    return trimmed === "" ? "/" : base_name(trimmed);
  }
  const rest = strip_trailing_slashes(path.replace(/\\/g, "/").replace(/^\/\/[?.]\//, ""));
  if (/^[A-Za-z]:$/.test(rest)) return `${rest}\\`;
  return base_name(rest);
}
