import type { InputHold, InputHolding } from "../shell/input_hold";

/** Stands in for the page's holder of typed input: counts the holds begun and those not ended. */
export class FakeInput implements InputHolding {
  begun = 0;
  open = 0;

  get holding(): boolean {
    return this.open > 0;
  }

  hold = (): InputHold => {
    this.begun++;
    this.open++;
    let ended = false;
    return {
      end: () => {
        if (!ended) this.open--;
        ended = true;
      },
    };
  };
}
