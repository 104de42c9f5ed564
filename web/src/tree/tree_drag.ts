// Moving tree entries by dragging: a press on a row arms the drag, five
// pixels of travel start it, the row under the pointer shows where the entry
// would go, and the release turns that into one move request.
import { base_name, item_key, parent_item, same_item } from "../client/items";
import type { Change, Item } from "../client/records";
import type { TreeHit } from "../library/tree_hit_test";

export interface MoveRequest {
  at: Item;
  to: Item;
  before?: string;
}

export type HitTest = (x: number, y: number) => TreeHit | null;

interface PendingDrag {
  at: Item;
  x: number;
  y: number;
  started: boolean;
}

const START_DISTANCE = 5;

const is_root = (item: Item) => item.rel === "";

/** The drop marker for the row under the pointer: its key and "before" or "inside"; empty over no row. */
export function drop_marker(hit: TreeHit | null): string {
  if (!hit) return "";
  const inside = is_root(hit.item) || (hit.folder && !hit.before);
  return `${item_key(hit.item)} ${inside ? "inside" : "before"}`;
}

/** Where a release over `hit` puts the dragged entry; none over no row or over the entry itself. */
/** The library change a move asks for; the store refuses what cannot be done. */
export function move_change({ at, to, before }: MoveRequest): Change {
  return before === undefined ? { kind: "move", at, to } : { kind: "move", at, to, before };
}

export function move_for(at: Item, hit: TreeHit | null): MoveRequest | null {
  if (!hit || same_item(at, hit.item)) return null;
  const target = hit.item;
  if (is_root(target)) return { at, to: target };
  if (hit.folder && !hit.before) return { at, to: target };
  return { at, to: parent_item(target), before: base_name(target.rel) };
}

/**
 * One tree's drag: idle, pending after a press, started after the pointer
 * travelled far enough. `later` runs a step after the current event, which
 * clears the guard that keeps the release's click from selecting a row.
 */
export class TreeDrag {
  marker = "";
  private pending: PendingDrag | null = null;
  private guarded = false;

  constructor(
    private readonly hit_test: HitTest,
    private readonly later: (step: () => void) => void,
  ) {}

  /** A click right after a finished drag is not a selection. */
  get clickGuarded(): boolean {
    return this.guarded;
  }

  press(at: Item, x: number, y: number): void {
    if (is_root(at)) return;
    this.pending = { at, x, y, started: false };
  }

  /** Follows the pointer; returns whether the marker changed. */
  move(x: number, y: number): boolean {
    const drag = this.pending;
    if (!drag) return false;
    if (!drag.started && Math.hypot(x - drag.x, y - drag.y) < START_DISTANCE) return false;
    drag.started = true;
    return this.set_marker(drop_marker(this.hit_test(x, y)));
  }

  /** Ends the drag; a started one gives its move, if the release lands on another row. */
  release(x: number, y: number): MoveRequest | null {
    const drag = this.pending;
    this.cancel();
    if (!drag?.started) return null;
    this.guarded = true;
    this.later(() => {
      this.guarded = false;
    });
    return move_for(drag.at, this.hit_test(x, y));
  }

  /** Forgets the drag and the marker; returns whether the marker changed. */
  cancel(): boolean {
    this.pending = null;
    return this.set_marker("");
  }

  private set_marker(marker: string): boolean {
    if (marker === this.marker) return false;
    this.marker = marker;
    return true;
  }
}
