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

/** Whether `item` is the entry `entry` or lies inside it. */
export function lies_in(item: Item, entry: Item): boolean {
  return item.root === entry.root && (item.rel === entry.rel || item.rel.startsWith(`${entry.rel}/`));
}

/** Where `item`, which lies in the entry `from`, stands once that entry has moved to `to`. */
export function carried(item: Item, from: Item, to: Item): Item {
  return { root: to.root, rel: to.rel + item.rel.slice(from.rel.length) };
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
