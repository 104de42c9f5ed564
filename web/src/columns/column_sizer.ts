// The width of a side column as its divider sets it: limits that always
// leave room for the writing area, a stored width applied again after every
// change of size (never overwritten by a clamp), drags stored on release.
import { type KeyStore, read_pref, write_pref } from "../client/storage";

export type Column = "sidebar" | "middle";

const MINIMUM: Record<Column, number> = { sidebar: 150, middle: 175 };
const MAXIMUM = 580;
/** Room the writing area keeps beside the two side columns. */
const WRITING_ROOM = 270;
const STEP = 8;
const SHIFT_STEP = 32;

/** What the sizer reads and changes of the laid-out page. */
export interface ColumnLayout {
  /** Inner width of the frame. */
  frame_width(): number;
  /** The column's current laid-out width. */
  column_width(): number;
  /** Width of the other side column; 0 when it is not shown. */
  other_width(): number;
  /** Gives the column an explicit width, or (null) returns it to the look's default. */
  set_width(width: number | null): void;
}

export interface DividerState {
  min: number;
  max: number;
  value: number;
}

export function column_limits(column: Column, frame: number, other: number): { min: number; max: number } {
  const min = MINIMUM[column];
  return { min, max: Math.max(min, Math.min(MAXIMUM, frame - other - WRITING_ROOM)) };
}

/** A stored width counts only when it is a finite number. */
function usable_width(stored: unknown): number | null {
  return typeof stored === "number" && Number.isFinite(stored) ? stored : null;
}

export class ColumnSizer {
  state: DividerState;
  private drag: { x: number; width: number } | null = null;

  constructor(
    private readonly column: Column,
    private readonly layout: ColumnLayout,
    private readonly store: KeyStore | null,
    private readonly on_state: (state: DividerState) => void,
  ) {
    this.state = { ...this.limits(), value: Math.round(layout.column_width()) };
  }

  private get pref_name(): string {
    return `${this.column}Width`;
  }

  private limits() {
    return column_limits(this.column, this.layout.frame_width(), this.layout.other_width());
  }

  private show(state: DividerState): void {
    this.state = state;
    this.on_state(state);
  }

  /** Sets the column's width within the current limits; stores it when asked. */
  set(width: number, store: boolean): void {
    const limits = this.limits();
    const value = Math.min(limits.max, Math.max(limits.min, Math.round(width)));
    this.layout.set_width(value);
    this.show({ ...limits, value });
    if (store) write_pref(this.pref_name, value, this.store);
  }

  /** On first showing and after every change of size: the stored width again, else a width back within the limits. */
  fit(): void {
    const stored = usable_width(read_pref(this.pref_name, null, this.store));
    if (stored !== null && !this.drag) this.set(stored, false);
    const limits = this.limits();
    const width = this.layout.column_width();
    if (width > limits.max || width < limits.min) this.set(width, false);
    else this.show({ ...limits, value: Math.round(width) });
  }

  press(x: number): void {
    this.drag = { x, width: this.layout.column_width() };
  }

  move(x: number): void {
    if (this.drag) this.set(this.drag.width + (x - this.drag.x), false);
  }

  /** Ends a drag (release, cancel or lost capture) and stores the width it left. */
  release(): void {
    if (!this.drag) return;
    this.drag = null;
    write_pref(this.pref_name, Math.round(this.layout.column_width()), this.store);
  }

  /** Arrow keys, Home and End on the focused divider; whether the key was taken. */
  key(key: string, shift: boolean): boolean {
    const step = shift ? SHIFT_STEP : STEP;
    const { min, max, value } = this.state;
    const targets = new Map([
      ["ArrowLeft", value - step],
      ["ArrowRight", value + step],
      ["Home", min],
      ["End", max],
    ]);
    const target = targets.get(key);
    if (target === undefined) return false;
    this.set(target, true);
    return true;
  }

  /** Forgets the stored width: the look's default applies again, also after a restart. */
  reset(): void {
    write_pref(this.pref_name, null, this.store);
    this.layout.set_width(null);
    this.fit();
  }
}
