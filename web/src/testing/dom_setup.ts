// jsdom lays nothing out: give ranges the empty geometry the editor view measures with.
if (typeof Range !== "undefined") {
  const empty_rect = () => new DOMRect(0, 0, 0, 0);
  Range.prototype.getClientRects = () => [] as unknown as DOMRectList;
  Range.prototype.getBoundingClientRect = empty_rect;
}

// jsdom has no ResizeObserver; the lists observe their size with one.
if (typeof window !== "undefined") {
  globalThis.ResizeObserver ??= class {
    observe() {}
    disconnect() {}
    unobserve() {}
  };
}
