import type { KeyStore } from "../client/storage";

/** A local-storage stand-in; `failing` makes every call throw, as a full or blocked store does. */
export class MemoryStore implements KeyStore {
  readonly entries = new Map<string, string>();
  failing = false;

  constructor(initial: Record<string, string> = {}) {
    for (const [key, value] of Object.entries(initial)) this.entries.set(key, value);
  }

  private check(): void {
    if (this.failing) throw new Error("storage unavailable");
  }

  get length(): number {
    this.check();
    return this.entries.size;
  }

  key(index: number): string | null {
    this.check();
    return [...this.entries.keys()][index] ?? null;
  }

  getItem(key: string): string | null {
    this.check();
    return this.entries.get(key) ?? null;
  }

  setItem(key: string, value: string): void {
    this.check();
    this.entries.set(key, value);
  }

  removeItem(key: string): void {
    this.check();
    this.entries.delete(key);
  }
}
