// What a field gives to the changes a writer asks of it one after another
// while typing on: each ask takes what the field holds beyond what the asks
// before it took, and once its change went in, that part comes off the
// field, in the order asked. An ask whose change did not go in leaves its
// part where it was typed.

/** The field's value with `taken` gone from it; the value itself when nothing of it goes. */
export type TakeOff<T> = (field: T, taken: T) => T;

export interface Ask<T> {
  readonly value: T;
  wentIn: boolean;
}

export class FieldAsks<T> {
  private asks: Ask<T>[] = [];

  constructor(private readonly take_off: TakeOff<T>) {}

  /** What the field holds beyond the parts asked and not yet taken off it. */
  rest(field: T): T {
    return this.asks.reduce((rest, ask) => this.take_off(rest, ask.value), field);
  }

  /** A new ask takes `value`, what `rest` gave. */
  ask(value: T): Ask<T> {
    const ask = { value, wentIn: false };
    this.asks.push(ask);
    return ask;
  }

  /** A change the field did not ask for went in: its part comes off the field as the field's own asks do. */
  went_in_elsewhere(value: T): void {
    this.ask(value).wentIn = true;
  }

  went_in(ask: Ask<T>): void {
    ask.wentIn = true;
  }

  /** The ask's change did not go in: its part stays in the field. */
  give_back(ask: Ask<T>): void {
    this.asks = this.asks.filter((kept) => kept !== ask);
  }

  /** The field with the parts that went in taken off, from the first ask up to one still waiting. */
  settle(field: T): T {
    let settled = field;
    while (this.asks[0]?.wentIn) settled = this.take_off(settled, (this.asks.shift() as Ask<T>).value);
    return settled;
  }
}
