// Where the writer left each manuscript is kept under its item's key in the
// page's store, so that it opens there again; a moved or renamed entry takes
// the places of the manuscripts in it along to their new keys.
import { carried, item_key, lies_in } from "../client/items";
import type { Item } from "../client/records";
import { CARET_PREFIX, type KeyStore, read_key, remove_key, store_keys, write_key } from "../client/storage";

/** The key the caret of the manuscript `item` is stored under. */
export const caret_key = (item: Item): string => CARET_PREFIX + item_key(item);

/** The item a caret key names, or null for a key that names none. */
function caret_item(key: string): Item | null {
  if (!key.startsWith(CARET_PREFIX)) return null;
  try {
    const [root, rel] = JSON.parse(key.slice(CARET_PREFIX.length));
    return typeof root === "string" && typeof rel === "string" ? { root, rel } : null;
  } catch {
    return null;
  }
}

function stored_keys(store: KeyStore): string[] {
  try {
    return store_keys(store);
  } catch {
    // An unavailable store has no places to carry.
    return [];
  }
}

/** The stored carets of `from` and of every manuscript below it move to the same places below `to`. */
export function carry_carets(from: Item, to: Item, store: KeyStore | null): void {
  if (!store) return;
  for (const key of stored_keys(store)) {
    const item = caret_item(key);
    if (!item || !lies_in(item, from)) continue;
    const place = read_key(key, store);
    remove_key(key, store);
    if (place !== null) write_key(caret_key(carried(item, from, to)), place, store);
  }
}
