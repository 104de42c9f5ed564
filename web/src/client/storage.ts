// The page's local storage. Storage never makes the page fail: reads fall
// back to their defaults and writes that the store refuses are dropped.

export interface KeyStore {
  readonly length: number;
  key(index: number): string | null;
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export const PREF_PREFIX = "penwick11.";
export const CARET_PREFIX = "penwick11.caret.";
export const CLEAN_UP_MARKER = "penwick.welcome-start.v1";

/** The web view's store, or null where reaching it throws. */
export function page_storage(): KeyStore | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** The web view's store for this run of the program: it outlives a page loaded anew, not the program. */
export function session_storage(): KeyStore | null {
  try {
    return globalThis.sessionStorage ?? null;
  } catch {
    return null;
  }
}

export function read_key(key: string, store: KeyStore | null = page_storage()): string | null {
  try {
    return store ? store.getItem(key) : null;
  } catch {
    return null;
  }
}

export function write_key(key: string, value: string, store: KeyStore | null = page_storage()): void {
  try {
    store?.setItem(key, value);
  } catch {
    // Full or unavailable storage: the value is simply not kept.
  }
}

export function remove_key(key: string, store: KeyStore | null = page_storage()): void {
  try {
    store?.removeItem(key);
  } catch {
    // An unavailable store keeps nothing to remove.
  }
}

export function read_pref(name: string, fallback: unknown, store: KeyStore | null = page_storage()): unknown {
  const text = read_key(PREF_PREFIX + name, store);
  if (text === null) return fallback;
  try {
    return JSON.parse(text);
  } catch {
    return fallback;
  }
}

export function write_pref(name: string, value: unknown, store: KeyStore | null = page_storage()): void {
  write_key(PREF_PREFIX + name, JSON.stringify(value), store);
}

/** Every key the store holds now; a failing store throws. */
export function store_keys(store: KeyStore): string[] {
  const keys: string[] = [];
  for (let i = 0; i < store.length; i++) keys.push(store.key(i) ?? "");
  return keys;
}

const RETIRED_KEYS = ["penwick11.doc", "penwick11.dir", "penwick11.expanded", "penwick11.welcomed"];

/** Drops the keys of earlier versions once per profile, before the first render. */
export function clean_old_keys(store: KeyStore | null = page_storage()): void {
  if (!store) return;
  try {
    if (store.getItem(CLEAN_UP_MARKER) !== null) return;
    const carets = store_keys(store).filter((key) => key.startsWith(CARET_PREFIX));
    for (const key of [...RETIRED_KEYS, ...carets]) store.removeItem(key);
    store.setItem(CLEAN_UP_MARKER, "1");
  } catch {
    // A failing store ends the clean-up; start-up goes on.
  }
}
