import { type ReactNode, type RefObject, useRef } from "react";
import { row_window } from "./row_window";
import { use_scroll_viewport } from "./scroll_viewport";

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
  const { offset, viewport, on_scroll } = use_scroll_viewport(element);
  const { first, end, before, after } = row_window(items.length, height, offset, viewport);
  const rows: ReactNode[] = [];
  for (let index = first; index < end; index++) rows.push(row(items[index], index));
  return (
    <div
      ref={element}
      className={`${className} virtual-list`.trim()}
      role="navigation"
      aria-label={label}
      onScroll={on_scroll}
    >
      <div aria-hidden="true" style={{ height: before }} />
      {rows}
      <div aria-hidden="true" style={{ height: after }} />
    </div>
  );
}
