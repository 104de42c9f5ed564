// While a switch is under way (another manuscript opening, a new one, the
// editor frozen or read-only, a page taking its place), what the writer
// types must not reach the editor on screen: that may be the manuscript
// being left, or gone or read-only by the time the key arrives. From the
// switch's start to its end the typed text is held in a hidden field of its
// own, which takes input-method compositions as the editor would; the keys
// that edit (Return, Backspace, Delete, the arrows, Home, End, Page Up and
// Down, with their modifiers) are kept in their place among the text, and
// every other key and shortcut is ignored. The focus stays in the field all
// along: moving it ends an input method's composition open there, so the switch
// hands its own focusing to the holder, and an element that takes the focus
// anyway gives it back. Once the switch has ended and the page has drawn
// what it opened, the focus goes where the switch sent it (else where it
// was), and the input goes in at that element's caret, when it takes text
// (the editor runs the keys through its own bindings); otherwise it goes to
// whoever hears of text that finds no place, as do the characters typed
// while nothing is held and nothing has the focus.
// A composition begun in the field is given a moment to end there: its
// commit may be on its way already, and the field is where it lands. The
// moment starts again while the engine is still at work on keys typed in
// the same breath: on a loaded machine it may take seconds over them, and a
// focus moved from under its work loses them and what is typed after. One
// still open after that, or one that came in open from elsewhere, is the
// input method's own: it follows the focus, and the engine commits it there,
// whether or not it ever does.
// A press the writer makes while input is held places their caret. A step
// that leaves the manuscript typed in, for another it opens, may keep for
// that one what is typed after a press in its text: the writer put the
// caret there, whatever shows by the time the keys arrive. It takes what
// is typed until the holds end and a moment after, before the writer can
// have seen what the step showed (keys on their way then included), unless
// a switch was asked for after the press, which then leads as usual.
// A library step (a move, a split) holds too, while it freezes the editor:
// what is typed meanwhile belongs to the manuscript it was typed in, and the
// step lands it there before it leaves that manuscript, once the window says
// every key it took has reached the page. What was typed after a switch
// began stays held for where that switch leads.
// The window itself keeps input in the order it was given, so everything
// typed before the switch has reached the page when the switch starts.
import { window_operation } from "./bridge";

export interface InputHold {
  /** The switch has ended; a second call does nothing. */
  end(): void;
}

/** A key that edits, kept in its place among the held text. */
export interface HeldPress {
  key: string;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}

/** What was typed while input was held, in order: text as typed, and the keys that edit. */
export type HeldInput = string | HeldPress;

/**
 * Why input is held: a switch takes what is typed from its start to where
 * it leads; a library step leaves it to the manuscript it was typed in.
 */
export type HoldKind = "switch" | "step";

/** What the page's flows use of the holder. */
export interface InputHolding {
  /** Holds what is typed from now until the returned hold and every other one has ended. */
  hold(kind?: HoldKind): InputHold;
  /**
   * Settles once every key the window took before the call has reached the
   * page; what is held by then, except what a switch still under way
   * holds for itself, goes to `into` (dropped without one) and no longer waits.
   */
  land(into: ((input: readonly HeldInput[]) => void) | null): Promise<void>;
  /** Input is being held now. */
  readonly holding: boolean;
  /**
   * When the writer pressed on what `owns` claims while input was held,
   * after every switch under way was asked for: what is held at the end
   * goes to `into` (which sees to the focus), unless a switch is asked for
   * first. The answer settles once one or the other has happened; null
   * when there was no such press.
   */
  keep_for_press(owns: (element: Element) => boolean, into: (input: readonly HeldInput[]) => void): Promise<void> | null;
  /**
   * Focuses through `focus` now or, while input is held, when the hold ends,
   * before the held text goes in; `place` is where the text will show.
   */
  focus(focus: () => void, place: Element | null): void;
  /** Settles once nothing is held and what was held has gone in. */
  settled(): Promise<void>;
}

/** Hears of input that found no place. */
export type TextSink = (input: readonly HeldInput[]) => void;

/**
 * Gives `target` the focus and types held input (possibly none) at its caret
 * as the writer typed it, or drops it when `target` takes none now; false
 * when `target` is not its to serve.
 */
export type TextReceiver = (target: Element, input: readonly HeldInput[]) => boolean;

const TEXT_INPUTS = new Set(["text", "search", "url", "tel", "email", "password", "number"]);

/** Whether `element` takes typed text: a text field, a text area, an editable element. */
export function is_editable(element: Element | null): boolean {
  if (element instanceof HTMLTextAreaElement) return !element.readOnly && !element.disabled;
  if (element instanceof HTMLInputElement) return TEXT_INPUTS.has(element.type) && !element.readOnly && !element.disabled;
  return element instanceof HTMLElement && element.isContentEditable;
}

export interface HeldKey extends HeldPress {
  isComposing: boolean;
  keyCode: number;
}

const EDITING_KEYS = new Set(["Enter", "Backspace", "Delete", "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Home", "End", "PageUp", "PageDown"]);

/**
 * What a key does while input is held: types into the held text (a
 * character, an input method's work), is kept as a key that edits, or does
 * nothing.
 */
export function held_key(event: HeldKey): "type" | "edit" | "ignore" {
  if (event.isComposing || event.keyCode === 229) return "type";
  if (EDITING_KEYS.has(event.key)) return "edit";
  if (event.ctrlKey || event.altKey || event.metaKey) return "ignore";
  return [...event.key].length === 1 ? "type" : "ignore";
}

/**
 * The text a key typed elsewhere stands for, or null: a key an input method
 * handles ("Unidentified", "Process") brings its text through the engine's
 * own composition and input events, never by its name.
 */
export function key_text(event: HeldKey): string | null {
  if (event.isComposing || event.keyCode === 229 || held_key(event) !== "type") return null;
  return event.key;
}

const pressed = ({ key, ctrlKey, shiftKey, altKey, metaKey }: HeldPress): HeldPress => ({ key, ctrlKey, shiftKey, altKey, metaKey });

/** The text held input types, as the keyboard would give it: Return as a line break, the other keys that edit as nothing. */
export function typed_text(input: readonly HeldInput[]): string {
  return input.map((entry) => (typeof entry === "string" ? entry : entry.key === "Enter" ? "\n" : "")).join("");
}

/** How long a composition begun in the hidden field may keep it after the switch has ended. */
export const COMPOSITION_PATIENCE_MS = 2000;

/**
 * How long a writer takes to see what a step showed: what they type
 * meanwhile after a press was meant for where they pressed.
 */
export const SIGHT_MS = 250;

/** Edits the hidden field takes: typed text and what input methods write (their line breaks included). */
const TYPED = new Set(["insertText", "insertLineBreak", "insertParagraph", "insertCompositionText", "insertFromComposition", "deleteCompositionText"]);

export interface HolderPage {
  window: Window;
  /** Runs `step` once the page has drawn its next frame. */
  next_frame(step: () => void): void;
  /** Runs `step` after `ms` milliseconds. */
  after(ms: number, step: () => void): void;
  /** Whether `element` is shown. */
  visible(element: Element): boolean;
  /** Settles once every key the window took before the call has reached the page. */
  settle(): Promise<void>;
}

export class InputHolder implements InputHolding {
  private holds = 0;
  /** How many holds have begun, ever: a press comes after the switches asked for before it. */
  private begun = 0;
  /** Where the writer last pressed while input was held, and how many holds had begun by then. */
  private press: { target: Element; after: number } | null = null;
  /** Who keeps what is typed after that press, and hears when it is decided. */
  private keeper: { into: (input: readonly HeldInput[]) => void; decided: () => void } | null = null;
  /** Once the holds have ended, the writer has had the time to see it and the window has handed on the keys typed before: a keeper takes those too. */
  private caught_up = false;
  private field: HTMLTextAreaElement | null = null;
  /** How much of the field's text was typed outside any composition: the rest is a composition's, not yet committed. */
  private typed = 0;
  /** The field's text up to here is in `taken`, in its place among the keys. */
  private cut = 0;
  private taken: HeldInput[] = [];
  /** What `taken` held before this has landed where it was typed. */
  private landed = 0;
  /** Where in `taken` each switch under way began: what follows is its own. */
  private readonly switches = new Set<{ start: number }>();
  /** A composition begun in the field is open; once the switch has ended, the field waits for it until `patience_over`. */
  private composing = false;
  /** Where in `taken` the composition open in the field began, and who waits for its end. */
  private composition_start = 0;
  private composition_waiters: (() => void)[] = [];
  /** How often the field's text has changed: a composition still changing is still the engine's work. */
  private changes = 0;
  private waiting_for_composition = false;
  private patience_over = false;
  /** The element focused when the hold began, and the last one the switch focused since. */
  private before: Element | null = null;
  private wanted: Element | null = null;
  /** The switch's own focusing, kept for the end of the hold (it replaces `wanted`), and where its text shows. */
  private deferred: { focus: () => void; place: Element | null } | null = null;
  private receiver: TextReceiver | null = null;
  private unplaced: TextSink | null = null;
  private settling: (() => void)[] = [];

  constructor(private readonly page: HolderPage) {
    const { window } = page;
    window.addEventListener("keydown", this.on_key, true);
    window.addEventListener("keypress", this.on_other_key, true);
    window.addEventListener("keyup", this.on_other_key, true);
    window.addEventListener("pointerdown", this.on_press, true);
    window.document.addEventListener("focusin", this.on_focus, true);
  }

  /** Input is being held now. */
  get holding(): boolean {
    return this.field !== null;
  }

  /** Who inserts held text into the elements it serves (the editor); the rest is typed in as by the keyboard. */
  set_receiver(receiver: TextReceiver | null): void {
    this.receiver = receiver;
  }

  /** Who hears of text that finds no place: held input that nothing takes, keys typed while nothing has the focus. */
  set_unplaced(sink: TextSink | null): void {
    this.unplaced = sink;
  }

  /** Holds what is typed from now until the returned hold and every other one has ended. */
  hold = (kind: HoldKind = "switch"): InputHold => {
    this.holds++;
    this.begun++;
    this.pass_over_keeper();
    if (!this.field) this.begin();
    const own = { start: this.take_typed() };
    if (kind === "switch") this.switches.add(own);
    let ended = false;
    return {
      end: () => {
        if (ended) return;
        ended = true;
        this.switches.delete(own);
        this.holds--;
        if (this.holds === 0) this.page.next_frame(() => this.finish());
      },
    };
  };

  land = async (into: ((input: readonly HeldInput[]) => void) | null): Promise<void> => {
    await this.page.settle();
    await this.own_composition();
    if (!this.field) return;
    const end = Math.min(this.take_typed(), this.switch_start());
    if (end <= this.landed) return;
    const input = this.taken.slice(this.landed, end);
    this.landed = end;
    into?.(input);
  };

  /** Where in `taken` the first switch under way began: what follows is its own. */
  private switch_start(): number {
    return Math.min(...[...this.switches].map((own) => own.start));
  }

  /**
   * A composition begun in the field before any switch under way belongs
   * with the text before it: it is given its patience to end there.
   */
  private own_composition(): Promise<void> {
    if (!this.field || !this.composing || this.composition_start >= this.switch_start()) return Promise.resolve();
    return new Promise((ended) => {
      this.composition_waiters.push(ended);
      this.once_composition_rests(ended);
    });
  }

  /**
   * Runs `step` once the composition in the field has rested: unchanged
   * for the patience, and still unchanged once the window has handed on
   * every key it took, which the engine may still be at work on.
   */
  private once_composition_rests(step: () => void): void {
    const seen = this.changes;
    const rested = () => (this.changes === seen ? step() : this.once_composition_rests(step));
    this.page.after(COMPOSITION_PATIENCE_MS, () => {
      if (this.changes !== seen) return this.once_composition_rests(step);
      void this.page.settle().then(rested);
    });
  }

  /** The text committed in the field since the last cut goes into `taken`; how much `taken` holds. */
  private take_typed(): number {
    const field = this.field;
    if (field && this.typed > this.cut) {
      this.taken.push(field.value.slice(this.cut, this.typed));
      this.cut = this.typed;
    }
    return this.taken.length;
  }

  keep_for_press = (owns: (element: Element) => boolean, into: (input: readonly HeldInput[]) => void): Promise<void> | null => {
    const press = this.press;
    if (!this.field || !press || press.after !== this.begun || !owns(press.target)) return null;
    this.pass_over_keeper();
    return new Promise((decided) => (this.keeper = { into, decided }));
  };

  /** The keeper's turn is over without the held text: a switch asked for since leads. */
  private pass_over_keeper(): void {
    this.keeper?.decided();
    this.keeper = null;
  }

  focus = (focus: () => void, place: Element | null): void => {
    if (!this.field) return focus();
    this.deferred = { focus, place };
    this.wanted = null;
  };

  settled = (): Promise<void> => (this.field ? new Promise((resolve) => this.settling.push(resolve)) : Promise.resolve());

  private begin(): void {
    const document = this.page.window.document;
    this.before = document.activeElement;
    this.wanted = null;
    this.deferred = null;
    this.press = null;
    const field = document.createElement("textarea");
    field.className = "held-input";
    field.tabIndex = -1;
    field.setAttribute("aria-hidden", "true");
    Object.assign(field.style, { position: "fixed", left: "-10000px", top: "0", width: "1px", height: "1px", opacity: "0", pointerEvents: "none" });
    field.addEventListener("beforeinput", (event) => {
      if (!TYPED.has(event.inputType)) event.preventDefault();
    });
    // A composition may also come in open from the element the hold took the focus from.
    field.addEventListener("input", (event) => {
      this.changes++;
      if (!(event as InputEvent).isComposing) this.typed = field.value.length;
    });
    // A press may take the focus to nothing (an editor that takes no text
    // blurs what had it): the field takes it back, or the keys typed next
    // would reach no field and the input method would pass them plain.
    field.addEventListener("blur", (event) => {
      if (this.field === field && event.relatedTarget === null) this.page.after(0, () => this.keep_focus(field));
    });
    field.addEventListener("compositionstart", () => {
      this.composing = true;
      this.composition_start = this.take_typed();
    });
    field.addEventListener("compositionend", () => {
      this.typed = field.value.length;
      this.composing = false;
      for (const ended of this.composition_waiters.splice(0)) ended();
      if (this.waiting_for_composition) this.page.next_frame(() => this.finish());
    });
    this.typed = 0;
    this.cut = 0;
    this.taken = [];
    this.landed = 0;
    this.composing = false;
    this.waiting_for_composition = false;
    this.patience_over = false;
    this.caught_up = false;
    document.body.append(field);
    this.field = field;
    field.focus({ preventScroll: true });
  }

  /** After the last hold, unless a new one began: the typed text goes where the focus goes. */
  private finish(): void {
    const field = this.field;
    if (!field || this.holds > 0) return;
    if (this.keeper && !this.caught_up) return this.catch_up();
    if (this.composing && !this.patience_over) return this.wait_for_composition();
    this.take_typed();
    const input = this.taken.slice(this.landed);
    const keeper = this.keeper;
    this.keeper = null;
    this.field = null;
    field.remove();
    for (const ended of this.composition_waiters.splice(0)) ended();
    if (keeper) keeper.into(input);
    else if (!this.place(this.focus_target(), input)) this.unplaced?.(input);
    keeper?.decided();
    for (const settle of this.settling.splice(0)) settle();
  }

  /** Puts the held input in where the focus goes; false when nothing there takes text. */
  private place(target: Element | null, input: readonly HeldInput[]): boolean {
    if (!target) return false;
    if (this.receiver?.(target, input)) return true;
    if (target instanceof HTMLElement) target.focus({ preventScroll: true });
    if (!is_editable(target)) return false;
    this.type_into_field(input);
    return true;
  }

  /** A plain field takes the text as the keyboard would give it; its other keys are the editor's. */
  private type_into_field(input: readonly HeldInput[]): void {
    const text = typed_text(input);
    if (text) this.page.window.document.execCommand("insertText", false, text);
  }

  /**
   * Where the held text goes: where the switch's own focusing leads, else
   * the element the switch focused last, else the one focused before.
   */
  private focus_target(): Element | null {
    const deferred = this.deferred;
    this.deferred = null;
    if (!deferred) return this.shown_target();
    deferred.focus();
    const { activeElement, body } = this.page.window.document;
    return activeElement && activeElement !== body ? activeElement : this.shown_target();
  }

  private shown_target(): Element | null {
    return [this.wanted, this.before].find((element) => element && element.isConnected && this.page.visible(element)) ?? null;
  }

  /**
   * The writer may not have seen yet what the step showed, and what they
   * typed before, with the engine's answers to it, may still be on its way:
   * the text pressed into keeps that too, and a word begun there is then
   * committed there.
   */
  private catch_up(): void {
    this.caught_up = true;
    const field = this.field;
    this.page.after(SIGHT_MS, () => {
      void this.page.settle().then(() => {
        if (this.field === field) this.finish();
      });
    });
  }

  /** The engine's candidate window shows beside the field: meanwhile it sits over where the text will go. */
  private wait_for_composition(): void {
    if (this.waiting_for_composition) return;
    this.waiting_for_composition = true;
    const field = this.field;
    const box = (this.deferred ? this.deferred.place : this.shown_target())?.getBoundingClientRect();
    if (field && box) Object.assign(field.style, { left: `${box.left}px`, top: `${box.top}px` });
    this.once_composition_rests(() => {
      if (this.field !== field) return;
      this.patience_over = true;
      this.finish();
    });
  }

  private readonly on_key = (event: KeyboardEvent): void => {
    if (!this.field) return this.on_free_key(event);
    event.stopImmediatePropagation();
    const kind = held_key(event);
    if (kind === "ignore") return event.preventDefault();
    if (kind === "edit") {
      event.preventDefault();
      this.take_typed();
      this.taken.push(pressed(event));
      return;
    }
    const text = key_text(event);
    if (event.target !== this.field && text !== null) {
      // The focus went elsewhere all the same: the key's text is taken by hand.
      event.preventDefault();
      this.field.value += text;
      this.typed = this.field.value.length;
    }
  };

  /** A character typed while nothing is held and nothing has the focus. */
  private on_free_key(event: KeyboardEvent): void {
    const { body, documentElement } = this.page.window.document;
    const text = key_text(event);
    if (text !== null && (event.target === body || event.target === documentElement)) this.unplaced?.([text]);
  }

  private readonly on_press = (event: PointerEvent): void => {
    if (this.field && event.button === 0 && event.target instanceof Element) this.press = { target: event.target, after: this.begun };
  };

  private readonly on_other_key = (event: KeyboardEvent): void => {
    if (this.field) event.stopImmediatePropagation();
  };

  /** The field, still holding, takes the focus back from nothing. */
  private keep_focus(field: HTMLTextAreaElement): void {
    const { activeElement, body } = this.page.window.document;
    if (this.field === field && (activeElement === null || activeElement === body)) field.focus({ preventScroll: true });
  }

  /** What the switch focuses gets the focus at its end; until then the hidden field keeps it. */
  private readonly on_focus = (event: FocusEvent): void => {
    const field = this.field;
    if (!field || event.target === field || !(event.target instanceof Element)) return;
    this.wanted = event.target;
    this.deferred = null;
    field.focus({ preventScroll: true });
  };
}

let installed: InputHolder | null = null;

/** Installs the page's holder once at start, right after the input markers: its key listeners come before all others. */
export function install_input_hold(window: Window): InputHolder {
  installed = new InputHolder({
    window,
    next_frame: (step) => void window.requestAnimationFrame(() => step()),
    after: (ms, step) => void window.setTimeout(step, ms),
    visible: (element) => element.getClientRects().length > 0,
    // A window that cannot say lets the page go on: nothing is held for ever.
    settle: () => window_operation("settle_input").then(
      () => undefined,
      () => undefined,
    ),
  });
  return installed;
}

const HOLDING_NOTHING: InputHolding = {
  hold: () => ({ end: () => undefined }),
  land: () => Promise.resolve(),
  holding: false,
  keep_for_press: () => null,
  focus: (focus) => focus(),
  settled: () => Promise.resolve(),
};

/** The page's holder, or one that holds nothing before it is installed. */
export const page_input = (): InputHolding => installed ?? HOLDING_NOTHING;

/** Sets who types held input into the elements it serves, on the page's holder. */
export function receive_held_input(receiver: TextReceiver | null): void {
  installed?.set_receiver(receiver);
}

/** Sets who hears of text that finds no place, on the page's holder. */
export function receive_unplaced_input(sink: TextSink | null): void {
  installed?.set_unplaced(sink);
}
