import type { HeldInput, HoldKind, InputHold, InputHolding } from "../shell/input_hold";

/**
 * Stands in for the page's holder of typed input: counts the holds begun
 * and those not ended, and keeps focusing for the end of the last hold, as
 * the holder does once the page has drawn. What a test puts in `held`
 * lands at the next `land` (or is dropped there), or is all taken for a
 * quit. The writer stays in the text `pressed` names, pressed after every
 * step asked for.
 */
export class FakeInput implements InputHolding {
  begun = 0;
  open = 0;
  kinds: HoldKind[] = [];
  held: HeldInput[] = [];
  /** What each `land` did: landed input, or "dropped". */
  landings: (readonly HeldInput[] | "dropped")[] = [];
  /** The text the writer pressed into last. */
  pressed: Element | null = null;
  readonly word_now = 0;
  private deferred: (() => void) | null = null;

  get holding(): boolean {
    return this.open > 0;
  }

  hold = (kind: HoldKind = "switch"): InputHold => {
    this.begun++;
    this.open++;
    this.kinds.push(kind);
    let ended = false;
    return {
      word: this.begun,
      end: () => {
        if (ended) return;
        ended = true;
        this.open--;
        if (this.open === 0) this.finish();
      },
    };
  };

  land = async (into: ((input: readonly HeldInput[]) => void) | null): Promise<void> => {
    const input = this.held.splice(0);
    this.landings.push(into ? input : "dropped");
    if (into && input.length > 0) into(input);
  };

  stays = (_asked: number, owns: (element: Element) => boolean): boolean => this.pressed !== null && owns(this.pressed);

  focus = (focus: () => void): void => {
    if (this.holding) this.deferred = focus;
    else focus();
  };

  typing_elsewhere = (): boolean => false;

  take_all = async (): Promise<HeldInput[]> => this.held.splice(0);

  private finish(): void {
    const focus = this.deferred;
    this.deferred = null;
    focus?.();
  }
}
