import { type ReactNode, type RefObject, useLayoutEffect, useRef, useState } from "react";
import { UNMEASURED_VIEWPORT, row_window } from "./row_window";

export interface VirtualListProps<T> {
  items: readonly T[];
  /** The fixed pitch of every row, in pixels; each row element must be exactly this high. */
  height: number;
  label: string;
  className?: string;
  /** Builds one row; the caller keys it so rows keep their state while the window moves. */
  row: (item: T, index: number) => ReactNode;
  scrollRef?: RefObject<HTMLDivElement | null>;
}

/** A scrolling list that builds only the rows near the visible part. */
export function VirtualList<T>({ items, height, label, className = "", row, scrollRef }: VirtualListProps<T>) {
  const own = useRef<HTMLDivElement>(null);
  const element = scrollRef ?? own;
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

  const { first, end, before, after } = row_window(items.length, height, offset, viewport);
  const rows: ReactNode[] = [];
  for (let index = first; index < end; index++) rows.push(row(items[index], index));
  return (
    <div
      ref={element}
      className={`${className} virtual-list`.trim()}
      role="navigation"
      aria-label={label}
      onScroll={(event) => setOffset(event.currentTarget.scrollTop)}
    >
      <div aria-hidden="true" style={{ height: before }} />
      {rows}
      <div aria-hidden="true" style={{ height: after }} />
    </div>
  );
}
