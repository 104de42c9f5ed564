// One kind of change that views follow: its listeners, and a version that a
// view reads with `useSyncExternalStore(notifier.subscribe, () => notifier.version)`
// so that only the views following this kind render again. A model whose
// views follow it whole extends it; one with several kinds holds one for each.

export class Notifier {
  version = 0;
  private readonly listeners = new Set<() => void>();

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  notify(): void {
    this.version++;
    // A copy: a listener may unsubscribe while it is told.
    for (const listener of [...this.listeners]) listener();
  }
}
