import { type RefObject, type UIEvent, useCallback, useLayoutEffect, useState } from "react";
import { UNMEASURED_VIEWPORT } from "./row_window";

export interface ScrollViewport {
  /** The scroll offset and the inner height of the scrolling element, in pixels. */
  offset: number;
  viewport: number;
  /** The scrolling element's scroll handler. */
  on_scroll: (event: UIEvent<HTMLElement>) => void;
  /** Scrolls the element and takes the new offset at once, so that the rows it shows are built before the next frame. */
  scroll_to: (offset: number) => void;
}

/** Follows a scrolling element's offset and height, for a list that builds only the rows near the visible part. */
export function use_scroll_viewport(element: RefObject<HTMLElement | null>): ScrollViewport {
  const [offset, setOffset] = useState(0);
  const [viewport, setViewport] = useState(UNMEASURED_VIEWPORT);

  useLayoutEffect(() => {
    const scroller = element.current;
    if (!scroller) return;
    const measure = () => {
      setViewport(scroller.clientHeight);
      setOffset(scroller.scrollTop);
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(scroller);
    return () => observer.disconnect();
  }, [element]);

  const on_scroll = useCallback((event: UIEvent<HTMLElement>) => setOffset(event.currentTarget.scrollTop), []);
  const scroll_to = useCallback(
    (top: number) => {
      const scroller = element.current;
      if (!scroller) return;
      scroller.scrollTop = top;
      setOffset(scroller.scrollTop);
    },
    [element],
  );
  return { offset, viewport, on_scroll, scroll_to };
}
