import { useLayoutEffect, useRef, useState } from "react";
import { page_storage } from "../client/storage";
import { text } from "../client/language";
import { type Column, type ColumnLayout, ColumnSizer, type DividerState } from "./column_sizer";
import { COLUMNS_TEXTS } from "./columns_texts";

const OTHER: Record<Column, Column> = { sidebar: "middle", middle: "sidebar" };

/** The page's layout as the sizer sees it: the element before the divider is its column. */
function page_layout(divider: HTMLElement, target: HTMLElement, column: Column): ColumnLayout {
  return {
    frame_width: () => divider.parentElement?.clientWidth ?? 0,
    column_width: () => target.getBoundingClientRect().width,
    other_width: () => divider.ownerDocument.getElementById(OTHER[column])?.getBoundingClientRect().width ?? 0,
    set_width: (width) => {
      target.style.width = width === null ? "" : `${width}px`;
    },
  };
}

/**
 * The handle after a side column that sets its width. `layoutKey` changes
 * whenever a column appears, disappears or changes kind, so the limits are
 * fitted again even when no element changed size.
 */
export function ColumnDivider({ column, en, layoutKey }: { column: Column; en: boolean; layoutKey: string }) {
  const ref = useRef<HTMLDivElement>(null);
  const sizer = useRef<ColumnSizer | null>(null);
  const [state, setState] = useState<DividerState | null>(null);
  const [dragging, setDragging] = useState(false);

  useLayoutEffect(() => {
    const divider = ref.current;
    const target = divider?.previousElementSibling;
    if (!divider || !(target instanceof HTMLElement)) return;
    const layout = page_layout(divider, target, column);
    sizer.current = new ColumnSizer(column, layout, page_storage(), setState);
    // The explicit width belongs to the divider: without it the column (the icon rail, say) takes the look's width.
    return () => layout.set_width(null);
  }, [column]);

  useLayoutEffect(() => {
    const divider = ref.current;
    const current = sizer.current;
    if (!divider || !current) return;
    current.fit();
    const observer = new ResizeObserver(() => current.fit());
    for (const element of [divider.parentElement, divider.previousElementSibling, divider.ownerDocument.getElementById(OTHER[column])]) {
      if (element) observer.observe(element);
    }
    return () => observer.disconnect();
  }, [column, layoutKey]);

  const end_drag = () => {
    setDragging(false);
    sizer.current?.release();
  };
  return (
    <div
      ref={ref}
      className="column-divider"
      role="separator"
      tabIndex={0}
      aria-label={text(column === "sidebar" ? COLUMNS_TEXTS.sidebar : COLUMNS_TEXTS.middle, en)}
      aria-controls={column}
      aria-orientation="vertical"
      aria-valuemin={state?.min}
      aria-valuemax={state?.max}
      aria-valuenow={state?.value}
      data-dragging={dragging || undefined}
      onPointerDown={(event) => {
        if (event.button !== 0) return;
        event.preventDefault();
        sizer.current?.press(event.clientX);
        event.currentTarget.setPointerCapture(event.pointerId);
        setDragging(true);
      }}
      onPointerMove={(event) => sizer.current?.move(event.clientX)}
      onPointerUp={end_drag}
      onPointerCancel={end_drag}
      onLostPointerCapture={end_drag}
      onKeyDown={(event) => {
        if (sizer.current?.key(event.key, event.shiftKey)) event.preventDefault();
      }}
      onDoubleClick={() => sizer.current?.reset()}
    />
  );
}
