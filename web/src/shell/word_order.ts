// The writer's words in the order they came: presses, and the switches and
// steps asked for. The page decides from them, by their order alone and
// never by a time, what opens and where typed keys go:
// - a press on a manuscript's row (a click, or the press that starts a
//   drag) asks for that manuscript; what is typed after it goes there;
// - a press into a field keeps the keys there, and a step that ends
//   meanwhile takes neither the focus nor a key from it;
// - a press into the open manuscript's text keeps the writer there: a
//   switch asked before it is not made, a step's result is not opened;
// - a press on anything else the writer operates (a button, a menu's entry)
//   sends the keys where it leads, and decides nothing of what opens;
// - a switch or a step asked after a press leads from then on, unless the
//   press's own click or drag asked for it.
// Every press is recorded, whether or not anything is held. Nothing here
// touches the page: the page says what a press was on, and compares the
// targets it was given through its own predicates.

/** What a press was on; a surface that takes no typing decides nothing and is not recorded. */
export type PressKind =
  /** A primary press on a manuscript's row, of the tree or the list. */
  | "row"
  /** Into the open manuscript's text. */
  | "text"
  /** Into a field that takes typing. */
  | "field"
  /** Anything else the writer operates: a button, a menu's entry, a folder's row, a right-click. */
  | "control";

export interface Press<T> {
  readonly seq: number;
  readonly kind: PressKind;
  readonly target: T;
  /** Where what was typed after it begins among the held input (all of it, made while nothing was held); null while a composition open at the press has yet to commit before it. */
  at: number | null;
  /** What it put the focus on, its click's doing included; null until something took it. */
  focused: T | null;
}

export class WordOrder<T> {
  private seq = 0;
  private latest: Press<T> | null = null;
  /** The latest press still decides where typed keys go: nothing was asked since but by its own click or drag. */
  private latest_decides = false;
  /** The latest press on a row, into a text or a field, which decide what opens; and the number of the latest switch asked. */
  private typing_press: Press<T> | null = null;
  private last_switch = 0;

  /** The number of the latest word: a press made from now on comes after it. */
  get now(): number {
    return this.seq;
  }

  /** A number among the words for what the page does now (a hold of its own): it orders, and decides nothing. */
  mark(): number {
    return ++this.seq;
  }

  /** A press of the writer's; `at` is where the held input stands. */
  pressed(kind: PressKind, target: T, at: number | null): Press<T> {
    const press: Press<T> = { seq: ++this.seq, kind, target, at, focused: null };
    this.latest = press;
    this.latest_decides = true;
    if (kind !== "control") this.typing_press = press;
    return press;
  }

  /**
   * A switch or a step asked now, by the deciding press's own click or drag
   * when `by_press`; its number and what it is. What a press on a
   * manuscript's row asks for (a move, by its drag) leads to that
   * manuscript, a switch, and the press still decides; anything else asked
   * leads from now on.
   */
  asked(kind: "switch" | "step", by_press: boolean): { seq: number; kind: "switch" | "step" } {
    const by_row = by_press && this.deciding?.kind === "row";
    const asked = by_row ? "switch" : kind;
    const seq = ++this.seq;
    if (asked === "switch") this.last_switch = seq;
    if (!by_row) this.latest_decides = false;
    return { seq, kind: asked };
  }

  /** The latest press while it decides where the keys typed after it go. */
  get deciding(): Press<T> | null {
    return this.latest_decides ? this.latest : null;
  }

  /** The element focused from now on is the deciding press's doing. */
  focused(element: T): void {
    const press = this.deciding;
    if (press) press.focused = element;
  }

  /** A composition open at the deciding press has committed: what follows `at` in the held input came after the press. */
  committed(at: number): void {
    const press = this.deciding;
    if (press && press.at === null) press.at = at;
  }

  /** The held input the deciding press stood in is gone: it decides no more where keys go. */
  held_over(): void {
    this.latest_decides = false;
  }

  /**
   * Whether focusing on behalf of the word `word` yields to a later press,
   * the focus that press gave still standing.
   */
  yields(word: number, stands: (press: Press<T>) => boolean): boolean {
    const press = this.latest;
    return press !== null && word < press.seq && stands(press);
  }

  /**
   * Whether the writer stays in the text `owns` claims: their latest press
   * on a row, into a text or a field was there, after `asked`, and no
   * switch was asked since.
   */
  stays(asked: number, owns: (target: T) => boolean): boolean {
    const press = this.typing_press;
    return press?.kind === "text" && press.seq > asked && press.seq > this.last_switch && owns(press.target);
  }

  /** Whether the deciding press put the keys elsewhere than on what `owns` claims, that focus standing. */
  typing_elsewhere(owns: (target: T) => boolean, stands: (press: Press<T>) => boolean): boolean {
    const press = this.deciding;
    return press !== null && press.focused !== null && !owns(press.focused) && stands(press);
  }
}
