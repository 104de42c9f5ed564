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
// The writer's words come in an order (`WordOrder` keeps it): a switch or
// a library step asked for, a press (either button). A switch takes what
// is typed after it for where it leads; a library step (a move, a rename)
// leaves it to the manuscript it was typed in, which the step lands it in
// before it leaves that one, once the window says every key it took has
// reached the page. A press gives what follows to what it put the focus on:
// once its click has run and no later word holds, the field lets go of the
// focus and the keys, and that element (a form, a menu, a field, the text
// of a manuscript that takes typing) has them as ever; a press into the
// open manuscript's text keeps the writer there, and what was held before
// it goes in at the pressed caret first. A press on a manuscript's row asks
// for it, and what its click or drag asks for takes what is typed from the
// press on. Focusing asked for on behalf of a word older than the latest
// press never takes the focus from what that press focused: what the word
// held goes in where it shows, without the focus.
// The window itself keeps input in the order it was given, so everything
// typed before a word has reached the page when the word is given.
import { window_operation } from "./bridge";
import { at_next_frame, is_editable } from "./input_markers";
import { takes_no_typing } from "./press_focus";
import { type Press, type PressKind, WordOrder } from "./word_order";

export interface InputHold {
  /** Where this hold stands among the writer's words: focusing asked for on its behalf names it. */
  readonly word: number;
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
 * Why input is held. The writer's words: a switch takes what is typed from
 * its start to where it leads; a library step leaves it to the manuscript
 * it was typed in, unless the press on a manuscript's row that started it
 * (a drag) asked for the manuscript it opens. A press holds from the press
 * until its click has run, for what it focuses; the page holds while it
 * hands a manuscript over ("keep"), which is no word of the writer's.
 */
export type HoldKind = "switch" | "step" | "press" | "keep";

/** What the page's flows use of the holder. */
export interface InputHolding {
  /**
   * Holds what is typed from now until the returned hold and every other
   * one has ended. A step names the text of the manuscript typed in, which
   * it freezes or leaves: a press there leaves the keys held for it.
   */
  hold(kind?: HoldKind, typed_in?: (element: Element) => boolean): InputHold;
  /**
   * Settles once every key the window took before the call has reached the
   * page; what is held by then for the manuscript it was typed in, up to a
   * switch under way or a press elsewhere than in what `owns` claims, goes
   * to `into` (dropped without one) and no longer waits.
   */
  land(into: ((input: readonly HeldInput[]) => void) | null, owns?: (element: Element) => boolean): Promise<void>;
  /** The hidden field takes the keys now. */
  readonly holding: boolean;
  /**
   * Whether the writer's latest word is a press that put the focus
   * elsewhere than on what `owns` claims, the keys going there.
   */
  typing_elsewhere(owns: (element: Element) => boolean): boolean;
  /** The number of the writer's latest word: a press made from now on comes after it. */
  readonly word_now: number;
  /**
   * Whether the writer stays in the text `owns` claims: they pressed into
   * it after the word `asked`, and asked for no switch since. A switch
   * asked before is not made then, and a step's result does not open.
   */
  stays(asked: number, owns: (element: Element) => boolean): boolean;
  /**
   * Focuses through `focus` now or, while input is held, when the hold
   * ends, before the held text goes in; `place` is where the text will
   * show. Asked for on behalf of the word `word`: should the writer have
   * pressed since and the focus that press gave still be there, nothing
   * happens.
   */
  focus(focus: () => void, place: Element | null, word?: number): void;
  /**
   * Once every key the window took before the call has reached the page:
   * everything held, for whomever it was, taken out; what is typed later
   * is held as before.
   */
  take_all(): Promise<HeldInput[]>;
}

/** Hears of input that found no place. */
export type TextSink = (input: readonly HeldInput[]) => void;

/**
 * Who types held input into the elements it serves (the editor): `owns`
 * tells them; `receive` types the input (possibly none) at their caret as
 * the writer typed it, giving them the focus when `focus` is true.
 */
export interface TextReceiver {
  owns(target: Element): boolean;
  receive(target: Element, input: readonly HeldInput[], focus: boolean): void;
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

/** A manuscript's row, in the library tree or the folder's list; its more button is a control of its own, which asks for nothing. */
const MANUSCRIPT_ROWS = "[role='treeitem'][data-folder='false'], .doc-card";
const ROW_MORE = ".row-more";

/** Edits the hidden field takes: typed text and what input methods write (their line breaks included). */
const TYPED = new Set(["insertText", "insertLineBreak", "insertParagraph", "insertCompositionText", "insertFromComposition", "deleteCompositionText"]);

export interface HolderPage {
  window: Window;
  /** Runs `step` once the page has drawn its next frame (or soon while it draws none). */
  next_frame(step: () => void): void;
  /** Runs `step` after `ms` milliseconds. */
  after(ms: number, step: () => void): void;
  /** Whether `element` is shown: in the page, and laid out. */
  visible(element: Element): boolean;
  /** Settles once every key the window took before the call has reached the page. */
  settle(): Promise<void>;
  /** Types text into the focused plain field as the keyboard would. */
  insert_text(text: string): void;
}

/** A hold open now: its place among the words and holds, its kind, and where its text begins. */
interface Own {
  seq: number;
  kind: HoldKind;
  start: number;
  typed_in?: (element: Element) => boolean;
}

export class InputHolder implements InputHolding {
  private readonly open = new Set<Own>();
  /** The writer's words, and the holds among them, in the order they came. */
  private readonly order = new WordOrder<Element>();
  private field: HTMLTextAreaElement | null = null;
  /** The field takes the focus and the keys; off once the writer's latest press gave them to what it focused. */
  private capturing = false;
  /** How much of the field's text was typed outside any composition: the rest is a composition's, not yet committed. */
  private typed = 0;
  /** The field's text up to here is in `taken`, in its place among the keys. */
  private cut = 0;
  /** What was typed while held, in order; null where it has gone where it belonged. */
  private taken: (HeldInput | null)[] = [];
  /** A composition begun in the field is open; once the holds have ended, the field waits for it until `patience_over`. */
  private composing = false;
  /** Where in `taken` the composition open in the field began, and who waits for its end. */
  private composition_start = 0;
  private composition_waiters: (() => void)[] = [];
  /** How often the field's text has changed: a composition still changing is still the engine's work. */
  private changes = 0;
  private waiting_for_composition = false;
  private patience_over = false;
  /** The element focused when the hold began, and the last one focused since. */
  private before: Element | null = null;
  private wanted: Element | null = null;
  /** Focusing asked for while held, kept for the end of the hold (it replaces `wanted`), and where its text shows. */
  private deferred: { focus: () => void; place: Element | null } | null = null;
  /** While held: where the text of a word whose focusing yielded to a later press shows; what it held goes in there, without the focus. */
  private yielded: Element | null = null;
  private receiver: TextReceiver | null = null;
  private unplaced: TextSink | null = null;

  constructor(private readonly page: HolderPage) {
    const { window } = page;
    window.addEventListener("keydown", this.on_key, true);
    window.addEventListener("keypress", this.on_other_key, true);
    window.addEventListener("keyup", this.on_other_key, true);
    window.addEventListener("pointerdown", this.on_press, true);
    window.document.addEventListener("focusin", this.on_focus, true);
  }

  get holding(): boolean {
    return this.capturing;
  }

  /** Who inserts held text into the elements it serves (the editor); the rest is typed in as by the keyboard. */
  set_receiver(receiver: TextReceiver | null): void {
    this.receiver = receiver;
  }

  /** Who hears of text that finds no place: held input that nothing takes, keys typed while nothing has the focus. */
  set_unplaced(sink: TextSink | null): void {
    this.unplaced = sink;
  }

  hold = (kind: HoldKind = "switch", typed_in?: (element: Element) => boolean): InputHold => {
    if (!this.field) this.begin();
    const own = this.own_hold(kind, typed_in);
    this.capture();
    this.open.add(own);
    let ended = false;
    return {
      word: own.seq,
      end: () => {
        if (ended) return;
        ended = true;
        this.open.delete(own);
        // Keys typed from now on go where the writer's press put the focus, also
        // before the frame in which the last hold's field goes.
        this.release_to_press();
        if (this.open.size === 0) this.page.next_frame(() => this.finish());
      },
    };
  };

  /**
   * A hold's place among the words and where its text begins. What a
   * press's click asked for takes what was typed from that press on, as the
   * click's doing; what a press on a manuscript's row asked for by its click
   * or its drag (a move) leads to that manuscript, a switch, and the press
   * still decides.
   */
  private own_hold(kind: HoldKind, typed_in?: (element: Element) => boolean): Own {
    const at = this.take_typed();
    if (kind === "press" || kind === "keep") return { seq: this.order.mark(), kind, start: at, typed_in };
    const pressing = [...this.open].find((own) => own.kind === "press");
    const asked = this.order.asked(kind, pressing !== undefined);
    const start = pressing && asked.kind === "switch" ? Math.min(at, pressing.start) : at;
    return { seq: asked.seq, kind: asked.kind, start, typed_in };
  }

  land = async (into: ((input: readonly HeldInput[]) => void) | null, owns?: (element: Element) => boolean): Promise<void> => {
    await this.page.settle();
    await this.own_composition();
    if (!this.field) return;
    const input = this.take(0, this.typed_in_end(owns));
    if (input.length > 0) into?.(input);
  };

  /**
   * Where the text typed in the manuscript that `owns` claims ends: at the
   * first switch under way, or the writer's press elsewhere.
   */
  private typed_in_end(owns?: (element: Element) => boolean): number {
    const end = Math.min(this.take_typed(), this.switch_start());
    const press = this.order.deciding;
    if (!press || press.at === null || press.at >= end || (owns && owns(press.focused ?? press.target))) return end;
    return press.at;
  }

  /** Where in `taken` the first switch under way began: what follows is its own. */
  private switch_start(): number {
    return Math.min(...[...this.open].filter((own) => own.kind === "switch").map((own) => own.start));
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

  /** What is held between `from` and `to` and has not gone anywhere yet, taken out. */
  private take(from: number, to: number): HeldInput[] {
    const input: HeldInput[] = [];
    for (let i = Math.max(0, from); i < Math.min(to, this.taken.length); i++) {
      const entry = this.taken[i];
      if (entry !== null) input.push(entry);
      this.taken[i] = null;
    }
    return input;
  }

  typing_elsewhere = (owns: (element: Element) => boolean): boolean => this.order.typing_elsewhere(owns, this.pressed_focus_stands);

  get word_now(): number {
    return this.order.now;
  }

  stays = (asked: number, owns: (element: Element) => boolean): boolean => this.order.stays(asked, owns);

  focus = (focus: () => void, place: Element | null, word = Number.POSITIVE_INFINITY): void => {
    if (this.order.yields(word, this.pressed_focus_stands)) {
      if (this.field) this.yielded = place;
      return;
    }
    if (!this.capturing) return focus();
    this.deferred = { focus, place };
    this.wanted = null;
    // The focus a closing dialog hands back waits for the hold's end; the
    // field holds it meanwhile, a text where the input method works.
    this.field?.focus({ preventScroll: true });
  };

  /** What `press` focused still has the focus, or will once the hold lets go. */
  private readonly pressed_focus_stands = (press: Press<Element>): boolean => {
    const { focused } = press;
    if (!focused || !this.page.visible(focused)) return false;
    const active = this.page.window.document.activeElement;
    return active === focused || (this.capturing && active === this.field && this.wanted === focused);
  };

  take_all = async (): Promise<HeldInput[]> => {
    await this.page.settle();
    return this.take(0, this.take_typed());
  };

  private begin(): void {
    const document = this.page.window.document;
    this.before = document.activeElement;
    this.wanted = null;
    this.deferred = null;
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
      if (this.field === field && event.relatedTarget === null) this.page.after(0, () => this.keep_focus());
    });
    field.addEventListener("compositionstart", () => {
      this.composing = true;
      this.composition_start = this.take_typed();
    });
    field.addEventListener("compositionend", () => {
      this.typed = field.value.length;
      this.composing = false;
      this.commit_before_press();
      for (const ended of this.composition_waiters.splice(0)) ended();
      if (this.waiting_for_composition) this.page.next_frame(() => this.finish());
    });
    this.typed = 0;
    this.cut = 0;
    this.taken = [];
    this.composing = false;
    this.waiting_for_composition = false;
    this.patience_over = false;
    document.body.append(field);
    this.field = field;
  }

  /** The field takes the focus and the keys (again). */
  private capture(): void {
    this.capturing = true;
    this.field?.focus({ preventScroll: true });
  }

  /** A word composed before the press, committed by the focus it moved, belongs before the press. */
  private commit_before_press(): void {
    this.order.committed(this.take_typed());
    this.release_to_press();
  }

  /**
   * Once the writer's latest press has put the focus somewhere, its click
   * has run, and nothing holds after it: what was typed since the press
   * goes there, and so do the keys from now on. A press into the open
   * manuscript's text keeps the writer there: what was held before it, for
   * a switch that is then not made, goes in at the pressed caret first.
   */
  private release_to_press(): void {
    const press = this.order.deciding;
    // A word being composed in the field goes with it once committed: the
    // focus moved from under it would lose it (compositionend comes back here).
    if (!this.capturing || this.composing || !press || press.at === null || !press.focused) return;
    // The press's own hold lasts until its click has run; a hold begun after it is a later word's.
    if ([...this.open].some((own) => own.seq > press.seq || own.kind === "press")) return;
    const focused = press.focused;
    // Text of a manuscript that takes no typing now, or that a step under way freezes or leaves, is its own to land.
    if (this.receiver?.owns(focused) && !is_editable(focused)) return;
    if ([...this.open].some((own) => own.typed_in?.(focused))) return;
    this.capturing = false;
    const from = press.kind === "text" ? 0 : press.at;
    const input = this.take(from, this.take_typed());
    if (!this.place(this.focus_target(), input)) this.unplaced?.(input);
  }

  /** After the last hold, unless a new one began: the typed text goes where the focus goes. */
  private finish(): void {
    const field = this.field;
    if (!field || this.open.size > 0) return;
    if (this.composing && !this.patience_over) return this.wait_for_composition();
    const input = this.take(0, this.take_typed());
    const capturing = this.capturing;
    this.field = null;
    this.capturing = false;
    this.order.held_over();
    field.remove();
    for (const ended of this.composition_waiters.splice(0)) ended();
    // Let go already, the writer's focus stands: what older words held goes in without taking it.
    const placed = capturing ? this.place(this.focus_target(), input) : this.place_quietly(input);
    this.yielded = null;
    if (!placed) this.unplaced?.(input);
  }

  /** Puts the held input in where the focus goes, focusing it; false when nothing there takes text. */
  private place(target: Element | null, input: readonly HeldInput[]): boolean {
    if (!target) return false;
    if (this.receiver?.owns(target)) {
      this.receiver.receive(target, input, true);
      return true;
    }
    if (target instanceof HTMLElement) target.focus({ preventScroll: true });
    if (!is_editable(target)) return false;
    this.type_into_field(input);
    return true;
  }

  /** Puts held input in where the hold would have sent it, the focus staying where the writer put it. */
  private place_quietly(input: readonly HeldInput[]): boolean {
    if (input.length === 0) return true;
    const deferred = this.deferred;
    this.deferred = null;
    const target = this.yielded ?? deferred?.place ?? this.shown_target();
    if (target && this.receiver?.owns(target)) {
      this.receiver.receive(target, input, false);
      return true;
    }
    const { activeElement } = this.page.window.document;
    if (!is_editable(activeElement)) return false;
    this.type_into_field(input);
    return true;
  }

  /** A plain field takes the text as the keyboard would give it; its other keys are the editor's. */
  private type_into_field(input: readonly HeldInput[]): void {
    const text = typed_text(input);
    if (text) this.page.insert_text(text);
  }

  /**
   * Where the held text goes: where the switch's own focusing leads, else
   * the element focused last, else the one focused before.
   */
  private focus_target(): Element | null {
    const deferred = this.deferred;
    this.deferred = null;
    if (!deferred) return this.shown_target();
    deferred.focus();
    const { activeElement, body } = this.page.window.document;
    return activeElement && activeElement !== body && activeElement !== this.field ? activeElement : this.shown_target();
  }

  private shown_target(): Element | null {
    return [this.wanted, this.before].find((element) => element && element.isConnected && this.page.visible(element)) ?? null;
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
    if (!this.capturing || !this.field) return this.on_free_key(event);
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

  /** A press, of either button, is the writer's latest word: what it focuses gets what is typed after it. */
  private readonly on_press = (event: PointerEvent): void => {
    const { target } = event;
    if (!(target instanceof Element) || target === this.field) return;
    const kind = this.press_kind(event, target);
    if (kind === null) return;
    const at = !this.field ? 0 : this.composing ? null : this.take_typed();
    const press = this.order.pressed(kind, target, at);
    // A press into a text that has the focus already moves none: the keys go on there. (A button
    // pressed where the focus stood, a sheet's Confirm, leaves them for where its click leads.)
    const { activeElement } = this.page.window.document;
    if (is_editable(activeElement) && activeElement?.contains(target)) press.focused = activeElement;
  };

  /** What a press is on; null for a surface that takes no typing, which decides nothing. */
  private press_kind(event: PointerEvent, target: Element): PressKind | null {
    if (takes_no_typing(event)) return null;
    if (this.receiver?.owns(target)) return "text";
    if (is_editable(target)) return "field";
    const on_row = target.closest(MANUSCRIPT_ROWS) !== null && target.closest(ROW_MORE) === null;
    return event.button === 0 && on_row ? "row" : "control";
  }

  private readonly on_other_key = (event: KeyboardEvent): void => {
    if (this.capturing) event.stopImmediatePropagation();
  };

  /** The field, still holding, takes the focus back from nothing. */
  private keep_focus(): void {
    const field = this.field;
    const { activeElement, body } = this.page.window.document;
    if (field && this.capturing && (activeElement === null || activeElement === body)) field.focus({ preventScroll: true });
  }

  /**
   * What a switch focuses gets the focus at its end; until then the hidden
   * field keeps it. What the writer's latest press focuses, its click's
   * doing included, gets it once the click has run.
   */
  private readonly on_focus = (event: FocusEvent): void => {
    const field = this.field;
    if (event.target === field || !(event.target instanceof Element)) return;
    this.order.focused(event.target);
    if (!field || !this.capturing) return;
    this.wanted = event.target;
    this.deferred = null;
    field.focus({ preventScroll: true });
    this.release_to_press();
  };
}

let installed: InputHolder | null = null;

/** Installs the page's holder once at start, right after the input markers: its key listeners come before all others. */
export function install_input_hold(window: Window): InputHolder {
  installed = new InputHolder({
    window,
    next_frame: (step) => at_next_frame(step, window.document),
    after: (ms, step) => void window.setTimeout(step, ms),
    visible: (element) => element.getClientRects().length > 0,
    // A window that cannot say lets the page go on: nothing is held for ever.
    settle: () => window_operation("settle_input").then(
      () => undefined,
      () => undefined,
    ),
    insert_text: (text) => void window.document.execCommand("insertText", false, text),
  });
  return installed;
}

const HOLDING_NOTHING: InputHolding = {
  hold: () => ({ word: 0, end: () => undefined }),
  land: () => Promise.resolve(),
  holding: false,
  typing_elsewhere: () => false,
  word_now: 0,
  stays: () => false,
  focus: (focus) => focus(),
  take_all: () => Promise.resolve([]),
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
