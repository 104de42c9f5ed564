import type { HeldInput, HoldKind, InputHold, InputHolding, Keeping } from "../shell/input_hold";

/**
 * Stands in for the page's holder of typed input: counts the holds begun
 * and those not ended, and keeps focusing for the end of the last hold, as
 * the holder does once the page has drawn. What a test puts in `held`
 * lands at the next `land` (or is dropped there), or is all taken for a
 * quit; what it puts in `at_end` goes, at the end of the last hold, to the
 * text `pressed` names when a step asked to keep it.
 */
export class FakeInput implements InputHolding {
  begun = 0;
  open = 0;
  kinds: HoldKind[] = [];
  held: HeldInput[] = [];
  /** What each `land` did: landed input, or "dropped". */
  landings: (readonly HeldInput[] | "dropped")[] = [];
  /** Where the writer pressed while input was held, and what the holder gives the text pressed into at the end. */
  pressed: Element | null = null;
  at_end: HeldInput[] = [];
  private deferred: (() => void) | null = null;
  private keeper: Keeping | null = null;
  private decided: (() => void) | null = null;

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

  keep_for_press = (owns: (element: Element) => boolean, into: Keeping): Promise<void> | null => {
    if (!this.holding || !this.pressed || !owns(this.pressed)) return null;
    this.keeper = into;
    return new Promise((decided) => (this.decided = decided));
  };

  focus = (focus: () => void): void => {
    if (this.holding) this.deferred = focus;
    else focus();
  };

  typing_elsewhere = (): boolean => false;

  take_all = async (): Promise<HeldInput[]> => this.held.splice(0);

  private finish(): void {
    const focus = this.deferred;
    this.deferred = null;
    const keeper = this.keeper;
    this.keeper = null;
    if (keeper) keeper(this.at_end.splice(0), true);
    else focus?.();
    this.decided?.();
    this.decided = null;
  }
}
