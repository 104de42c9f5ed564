// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { type HeldInput, type HeldKey, type HeldPress, InputHolder, held_key, key_text } from "./input_hold";
import { page_element } from "../testing/page_element";

const key = (fields: Partial<HeldKey>): HeldKey => ({
  key: "a",
  ctrlKey: false,
  shiftKey: false,
  altKey: false,
  metaKey: false,
  isComposing: false,
  keyCode: 65,
  ...fields,
});
const press = (name: string, fields: Partial<HeldPress> = {}): HeldPress => ({ key: name, ctrlKey: false, shiftKey: false, altKey: false, metaKey: false, ...fields });

describe("keys while input is held", () => {
  it.each<[string, Partial<HeldKey>, "type" | "edit" | "ignore"]>([
    ["a letter", { key: "a" }, "type"],
    ["a blank", { key: " " }, "type"],
    ["a character beyond the first plane", { key: "𠀀" }, "type"],
    ["an input method at work", { key: "Process", keyCode: 229 }, "type"],
    ["a key of a composition", { key: "n", isComposing: true }, "type"],
    ["Enter of a composition", { key: "Enter", keyCode: 229 }, "type"],
    ["Enter", { key: "Enter" }, "edit"],
    ["Backspace", { key: "Backspace" }, "edit"],
    ["Delete", { key: "Delete" }, "edit"],
    ["an arrow", { key: "ArrowLeft" }, "edit"],
    ["Shift with an arrow", { key: "ArrowUp", shiftKey: true }, "edit"],
    ["Home", { key: "Home" }, "edit"],
    ["Ctrl+End", { key: "End", ctrlKey: true }, "edit"],
    ["Page Down", { key: "PageDown" }, "edit"],
    ["Tab", { key: "Tab" }, "ignore"],
    ["Escape", { key: "Escape" }, "ignore"],
    ["Shift alone", { key: "Shift" }, "ignore"],
    ["Ctrl+Z", { key: "z", ctrlKey: true }, "ignore"],
    ["Alt with a letter", { key: "x", altKey: true }, "ignore"],
  ])("%s", (_, fields, verdict) => {
    expect(held_key(key(fields))).toBe(verdict);
  });
});

describe("the text of a key typed elsewhere while input is held", () => {
  it.each<[string, Partial<HeldKey>, string | null]>([
    ["a letter", { key: "a" }, "a"],
    ["Enter, a key that edits", { key: "Enter" }, null],
    ["a key an input method handles", { key: "Unidentified", keyCode: 229 }, null],
    ["the same named Process", { key: "Process", keyCode: 229 }, null],
    ["a key of a composition", { key: "n", isComposing: true }, null],
    ["Backspace", { key: "Backspace" }, null],
  ])("%s", (_, fields, text) => {
    expect(key_text(key(fields))).toBe(text);
  });
});

/**
 * A holder on this page whose frames the test draws, every element shown
 * unless hidden here, a window that says at once that the keys have arrived
 * unless `settling` keeps it back, and what the page's own listeners see.
 */
function holder() {
  const frames: (() => void)[] = [];
  const hidden = new Set<Element>();
  const timers: (() => void)[] = [];
  const settling: (() => void)[] = [];
  const window_settles = { at_once: true };
  const inserted: string[] = [];
  const holder = new InputHolder({
    window,
    next_frame: (step) => void frames.push(step),
    after: (_ms, step) => void timers.push(step),
    visible: (element) => !hidden.has(element),
    settle: () => (window_settles.at_once ? Promise.resolve() : new Promise<void>((resolve) => settling.push(resolve))),
    insert_text: (text) => void inserted.push(text),
  });
  const received: [Element, HeldInput[]][] = [];
  const receiver = {
    owns: (target: Element) => target.classList.contains("editor"),
    // As the editor does: it takes the focus through its own view, and the input, if any.
    receive: vi.fn((target: Element, input: readonly HeldInput[], focus: boolean) => {
      if (focus) (target as HTMLElement).focus();
      if (input.length > 0) received.push([target, [...input]]);
    }),
  };
  holder.set_receiver(receiver);
  const page_keys: string[] = [];
  window.addEventListener("keydown", (event) => page_keys.push(event.key));
  const draw = () => frames.splice(0).forEach((step) => step());
  /** The patience given to a composition runs out. */
  const wait_out = () => timers.splice(0).forEach((step) => step());
  const field = () => document.querySelector<HTMLTextAreaElement>(".held-input");
  const element = page_element;
  /** What an edit of the field leaves in it, as typed or, with `composing`, as an open composition shows it. */
  const edit = (value: string, composing = false) => {
    const target = field();
    if (!target) return;
    target.value = value;
    target.dispatchEvent(new InputEvent("input", { isComposing: composing }));
  };
  /** A key pressed in the field. */
  const key_down = (name: string, fields: KeyboardEventInit = {}) =>
    field()?.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true, cancelable: true, ...fields }));
  const settle = () => settling.splice(0).forEach((resolve) => resolve());
  return { holder, received, receiver, inserted, page_keys, draw, wait_out, field, element, hidden, edit, key_down, window_settles, settle };
}

afterEach(() => {
  document.body.replaceChildren();
});

describe("holding what is typed during a switch", () => {
  it("takes the focus into a hidden field, keeps every key from the page, and ignores all but text", () => {
    const h = holder();
    const editor = h.element('<div class="editor" contenteditable="true" tabindex="0"></div>');
    editor.focus();
    const hold = h.holder.hold();
    expect(document.activeElement).toBe(h.field());
    const typed = new KeyboardEvent("keydown", { key: "a", bubbles: true, cancelable: true });
    const erased = new KeyboardEvent("keydown", { key: "Backspace", bubbles: true, cancelable: true });
    h.field()?.dispatchEvent(typed);
    h.field()?.dispatchEvent(erased);
    expect([typed.defaultPrevented, erased.defaultPrevented, h.page_keys]).toEqual([false, true, []]);
    hold.end();
    h.draw();
    expect(h.field()).toBeNull();
  });

  it("puts the text in at the end where the switch put the focus, after the frame that drew it", () => {
    const h = holder();
    const old_editor = h.element('<div class="editor old" contenteditable="true" tabindex="0"></div>');
    old_editor.focus();
    const hold = h.holder.hold();
    const field = h.field();
    h.edit("新章\n开头");
    // What the switch opens takes the focus: the field keeps it until the end.
    const new_editor = h.element('<div class="editor new" contenteditable="true" tabindex="0"></div>');
    new_editor.focus();
    expect(document.activeElement).toBe(field);
    hold.end();
    expect(h.received).toEqual([]);
    h.draw();
    expect(h.received).toEqual([[new_editor, ["新章\n开头"]]]);
    expect(document.activeElement).toBe(new_editor);
  });

  it("keeps the switch's own focusing for the end, so that a composition in the field goes on, and ends once the text is in", async () => {
    const h = holder();
    const old_editor = h.element('<div class="editor old" contenteditable="true" tabindex="0"></div>');
    old_editor.focus();
    const hold = h.holder.hold();
    const field = h.field();
    const left: string[] = [];
    field?.addEventListener("blur", () => left.push("blur"));
    field?.dispatchEvent(new CompositionEvent("compositionstart"));
    h.edit("shi", true);
    const new_editor = h.element('<div class="editor new" contenteditable="true" tabindex="0"></div>');
    h.holder.focus(() => new_editor.focus(), new_editor);
    hold.end();
    h.draw();
    expect([document.activeElement, left]).toEqual([field, []]);
    h.edit("世界");
    field?.dispatchEvent(new CompositionEvent("compositionend"));
    expect(h.field()).not.toBeNull();
    h.draw();
    expect([h.received, document.activeElement, h.field()]).toEqual([[[new_editor, ["世界"]]], new_editor, null]);
  });

  it("focuses at once while nothing is held", () => {
    const h = holder();
    const editor = h.element('<div class="editor" contenteditable="true" tabindex="0"></div>');
    h.holder.focus(() => editor.focus(), editor);
    expect(document.activeElement).toBe(editor);
  });

  it("takes the focus back when something blurs the field to nothing, as an editor that takes no text does when pressed", () => {
    const h = holder();
    const hold = h.holder.hold();
    h.field()?.blur();
    expect(document.activeElement).toBe(document.body);
    h.wait_out();
    expect(document.activeElement).toBe(h.field());
    hold.end();
    h.draw();
  });

  it("lets the receiver give the editor the focus also when nothing was typed: a bare focus would move its caret", () => {
    const h = holder();
    const editor = h.element('<div class="editor" contenteditable="true" tabindex="0"></div>');
    editor.focus();
    const hold = h.holder.hold();
    hold.end();
    h.draw();
    expect(h.receiver.receive.mock.calls).toEqual([[editor, [], true]]);
  });

  it("waits for the last of several holds and for a new one begun before the frame", () => {
    const h = holder();
    const editor = h.element('<div class="editor" contenteditable="true" tabindex="0"></div>');
    editor.focus();
    const navigation = h.holder.hold();
    const opening = h.holder.hold();
    navigation.end();
    navigation.end();
    h.draw();
    expect(h.holder.holding).toBe(true);
    opening.end();
    const again = h.holder.hold();
    h.draw();
    expect(h.holder.holding).toBe(true);
    h.edit("x");
    again.end();
    h.draw();
    expect([h.holder.holding, h.received]).toEqual([false, [[editor, ["x"]]]]);
  });

  it("hands the text where nothing shown takes it (a hidden editor, a button) to whoever hears of it, as a character typed later with nothing focused", () => {
    const h = holder();
    const unplaced: HeldInput[][] = [];
    h.holder.set_unplaced((input) => unplaced.push([...input]));
    const editor = h.element('<div class="editor" contenteditable="true" tabindex="0"></div>');
    const tab = h.element("<button>DOCX</button>");
    const query = h.element('<input type="search">');
    editor.focus();
    const hold = h.holder.hold();
    tab.focus();
    h.edit("丢");
    h.hidden.add(editor);
    hold.end();
    h.draw();
    expect([h.received, document.activeElement, unplaced]).toEqual([[], tab, [["丢"]]]);
    const body = document.body;
    for (const [target, name, fields] of [[body, "x", {}], [body, "Process", { keyCode: 229 }], [body, "z", { ctrlKey: true }], [query, "y", {}], [tab, " ", {}]] as const) {
      target.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true, ...fields }));
    }
    expect(unplaced).toEqual([["丢"], ["x"]]);
  });

  it("keeps the keys that edit in their place among the typed text and what a composition commits", () => {
    const h = holder();
    const editor = h.element('<div class="editor" contenteditable="true" tabindex="0"></div>');
    editor.focus();
    const hold = h.holder.hold();
    h.edit("ab");
    h.key_down("Backspace");
    h.edit("abc");
    h.key_down("End", { ctrlKey: true });
    h.field()?.dispatchEvent(new CompositionEvent("compositionstart"));
    h.edit("abcni hao", true);
    h.edit("abc你好");
    h.field()?.dispatchEvent(new CompositionEvent("compositionend"));
    h.key_down("Enter");
    hold.end();
    h.draw();
    expect(h.received).toEqual([[editor, ["ab", press("Backspace"), "c", press("End", { ctrlKey: true }), "你好", press("Enter")]]]);
  });

  it("lands what a library step held once the window says every key has arrived, and keeps for a switch begun since what follows it", async () => {
    const h = holder();
    const editor = h.element('<div class="editor" contenteditable="true" tabindex="0"></div>');
    editor.focus();
    const step = h.holder.hold("step");
    h.edit("甲");
    h.window_settles.at_once = false;
    const landed: HeldInput[][] = [];
    const landing = h.holder.land((input) => landed.push([...input]));
    // Still on their way when the step asked: typed before, so they land too.
    h.key_down("Backspace");
    h.edit("甲乙");
    await Promise.resolve();
    expect(landed).toEqual([]);
    h.settle();
    await landing;
    expect(landed).toEqual([["甲", press("Backspace"), "乙"]]);

    h.window_settles.at_once = true;
    const click = h.holder.hold();
    h.edit("甲乙丙");
    await h.holder.land((input) => landed.push([...input]));
    expect(landed).toHaveLength(1);
    click.end();
    step.end();
    h.draw();
    expect(h.received).toEqual([[editor, ["丙"]]]);
  });

  it("gives a composition begun during a library step its patience to end before the step lands, but not one begun since a switch", async () => {
    const h = holder();
    const editor = h.element('<div class="editor" contenteditable="true" tabindex="0"></div>');
    editor.focus();
    const step = h.holder.hold("step");
    h.field()?.dispatchEvent(new CompositionEvent("compositionstart"));
    h.edit("shi jie", true);
    const landed: HeldInput[][] = [];
    const landing = h.holder.land((input) => landed.push([...input]));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(landed).toEqual([]);
    h.edit("世界");
    h.field()?.dispatchEvent(new CompositionEvent("compositionend"));
    await landing;
    expect(landed).toEqual([["世界"]]);

    const click = h.holder.hold();
    h.field()?.dispatchEvent(new CompositionEvent("compositionstart"));
    h.edit("世界ni", true);
    await h.holder.land((input) => landed.push([...input]));
    expect(landed).toHaveLength(1);
    h.edit("世界你");
    h.field()?.dispatchEvent(new CompositionEvent("compositionend"));
    click.end();
    step.end();
    h.draw();
    expect(h.received).toEqual([[editor, ["你"]]]);
  });

  it("drops what a step held for a manuscript it took away", async () => {
    const h = holder();
    const editor = h.element('<div class="editor" contenteditable="true" tabindex="0"></div>');
    editor.focus();
    const step = h.holder.hold("step");
    h.edit("丢");
    await h.holder.land(null);
    step.end();
    h.draw();
    expect([h.received, h.holder.holding]).toEqual([[], false]);
  });

  it("types into a plain field as the keyboard would", () => {
    const h = holder();
    const query = h.element('<input type="search">') as HTMLInputElement;
    const hold = h.holder.hold();
    query.focus();
    h.edit("山路");
    hold.end();
    h.draw();
    expect(h.inserted).toEqual(["山路"]);
    expect(document.activeElement).toBe(query);
  });

  it("keeps the field for a composition begun in it until the engine commits it there", () => {
    const h = holder();
    const editor = h.element('<div class="editor" contenteditable="true" tabindex="0"></div>');
    editor.focus();
    const hold = h.holder.hold();
    h.edit("山");
    h.field()?.dispatchEvent(new CompositionEvent("compositionstart"));
    h.edit("山年", true);
    editor.getBoundingClientRect = () => new DOMRect(120, 80, 400, 300);
    hold.end();
    h.draw();
    expect([h.holder.holding, h.received, document.activeElement]).toEqual([true, [], h.field()]);
    // Meanwhile the engine's candidate window shows where the text will go.
    expect([h.field()?.style.left, h.field()?.style.top]).toEqual(["120px", "80px"]);
    // The commit was on its way while the switch ended.
    h.edit("山你好");
    h.field()?.dispatchEvent(new CompositionEvent("compositionend"));
    h.draw();
    expect([h.holder.holding, h.received, document.activeElement]).toEqual([false, [[editor, ["山", "你好"]]], editor]);
  });

  it.each([
    ["a composition begun in the field that never ends", true],
    ["a composition that came in open from the editor", false],
  ])("leaves %s to the engine, ending the hold once it has rested for the patience", async (_, begun_in_field) => {
    const h = holder();
    const editor = h.element('<div class="editor" contenteditable="true" tabindex="0"></div>');
    editor.focus();
    const hold = h.holder.hold();
    h.edit("山");
    if (begun_in_field) h.field()?.dispatchEvent(new CompositionEvent("compositionstart"));
    h.edit("山zhong guo", true);
    hold.end();
    h.draw();
    h.wait_out();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect([h.holder.holding, h.received, document.activeElement]).toEqual([false, [[editor, ["山"]]], editor]);
  });

  it("waits for a composition the engine is still at work on: each change, and each key the window still hands on, restarts its patience", async () => {
    const h = holder();
    const editor = h.element('<div class="editor" contenteditable="true" tabindex="0"></div>');
    editor.focus();
    const hold = h.holder.hold();
    h.field()?.dispatchEvent(new CompositionEvent("compositionstart"));
    h.edit("t", true);
    hold.end();
    h.draw();
    h.edit("ti a", true);
    h.wait_out();
    h.window_settles.at_once = false;
    h.wait_out();
    h.edit("tian ya", true);
    h.settle();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect([h.holder.holding, document.activeElement]).toEqual([true, h.field()]);
    h.edit("天涯");
    h.field()?.dispatchEvent(new CompositionEvent("compositionend"));
    h.draw();
    expect([h.holder.holding, h.received, document.activeElement]).toEqual([false, [[editor, ["天涯"]]], editor]);
  });

  it("takes what a composition committed while the switch was under way", () => {
    const h = holder();
    const editor = h.element('<div class="editor" contenteditable="true" tabindex="0"></div>');
    editor.focus();
    const hold = h.holder.hold();
    h.field()?.dispatchEvent(new CompositionEvent("compositionstart"));
    h.edit("你", true);
    h.edit("你好");
    h.field()?.dispatchEvent(new CompositionEvent("compositionend"));
    hold.end();
    h.draw();
    expect(h.received).toEqual([[editor, ["你好"]]]);
  });

  it("takes the text of a key typed elsewhere by hand and keeps the keys that edit, never an input method's key name", () => {
    const h = holder();
    const editor = h.element('<div class="editor" contenteditable="true" tabindex="0"></div>');
    editor.focus();
    const hold = h.holder.hold();
    for (const name of ["b", "Unidentified", "Enter"]) {
      const keyCode = name === "Unidentified" ? 229 : 0;
      document.body.dispatchEvent(new KeyboardEvent("keydown", { key: name, keyCode, bubbles: true, cancelable: true }));
    }
    hold.end();
    h.draw();
    expect(h.received).toEqual([[editor, ["b", press("Enter")]]]);
  });
});

describe("a press the writer makes while input is held", () => {
  const press_on = (element: Element) => element.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true, button: 0 }));

  it("hands the keys to what it focused as its own hold ends, before the field goes: an Escape typed then reaches the view it opened", () => {
    const h = holder();
    const button = h.element("<button>大纲</button>");
    const heading = h.element('<h1 tabindex="-1">大纲</h1>');
    // The press's own hold begins as the page hears the press.
    const hold = h.holder.hold("press");
    press_on(button);
    button.focus();
    // The click opens a view, which focuses its heading.
    heading.focus();
    hold.end();
    document.activeElement?.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
    expect([document.activeElement, h.page_keys]).toEqual([heading, ["Escape"]]);
    h.draw();
    expect(h.field()).toBeNull();
  });

  it("leaves a word being composed in the field as its own hold ends, and hands it on to what it focused once committed", () => {
    const h = holder();
    const text = h.element("<textarea></textarea>");
    const hold = h.holder.hold("press");
    press_on(text);
    text.focus();
    h.field()?.dispatchEvent(new CompositionEvent("compositionstart"));
    h.edit("tian", true);
    hold.end();
    expect(document.activeElement).toBe(h.field());
    h.edit("天");
    h.field()?.dispatchEvent(new CompositionEvent("compositionend"));
    expect([document.activeElement, h.inserted]).toEqual([text, ["天"]]);
  });

  it("counts a word composed before the press, and committed by the focus it moved, with what was typed before it", async () => {
    const h = holder();
    const typed_in = h.element('<div class="editor" contenteditable="true" tabindex="0"></div>');
    const form = h.element("<textarea></textarea>");
    const hold = h.holder.hold("step", (element) => element === typed_in);
    h.field()?.dispatchEvent(new CompositionEvent("compositionstart"));
    h.edit("tian", true);
    press_on(form);
    form.focus();
    h.edit("天");
    h.field()?.dispatchEvent(new CompositionEvent("compositionend"));
    const landed: HeldInput[][] = [];
    await h.holder.land((input) => landed.push([...input]), (element) => element === typed_in);
    hold.end();
    h.draw();
    expect([landed, h.inserted]).toEqual([[["天"]], []]);
  });
});

describe("focusing for an older word after a press", () => {
  const press_on = (element: Element) => element.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true, button: 0 }));

  it.each<[string, (pressed: HTMLElement, h: ReturnType<typeof holder>) => void, boolean]>([
    ["yields while what the press focused has the focus", () => undefined, true],
    ["goes on once that is gone from the page", (pressed) => pressed.remove(), false],
    ["goes on once that is no longer shown", (pressed, h) => h.hidden.add(pressed), false],
  ])("%s", (_, change, yields) => {
    const h = holder();
    const opened = h.element('<div class="editor" contenteditable="true" tabindex="0"></div>');
    const word = h.holder.word_now;
    const field = h.element("<textarea></textarea>");
    press_on(field);
    field.focus();
    change(field, h);
    h.holder.focus(() => opened.focus(), opened, word);
    expect(document.activeElement === opened).toBe(!yields);
  });

  it("yields while held to a press whose focus the hold keeps for it, and goes in there once its click has run", () => {
    const h = holder();
    const opened = h.element('<div class="editor" contenteditable="true" tabindex="0"></div>');
    const word = h.holder.word_now;
    const field = h.element("<textarea></textarea>");
    const hold = h.holder.hold("press");
    press_on(field);
    field.focus();
    h.holder.focus(() => opened.focus(), opened, word);
    hold.end();
    h.draw();
    expect(document.activeElement).toBe(field);
  });
});

describe("the press that decides where held keys go", () => {
  const press_on = (element: Element) => element.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true, button: 0 }));

  it("on a button that had the focus already, a sheet's Confirm, keeps what is typed while it is held for the step its click asks", async () => {
    const h = holder();
    const typed_in = h.element('<div class="editor" contenteditable="true" tabindex="0"></div>');
    const confirm = h.element("<button>确认</button>");
    const pressing = h.holder.hold("press");
    // A modal sheet keeps the focus from the hidden field outside it.
    (h.field() as HTMLTextAreaElement).focus = () => undefined;
    confirm.focus();
    press_on(confirm);
    h.edit("12");
    pressing.end();
    const step = h.holder.hold("step", (element) => element === typed_in);
    const landed: HeldInput[][] = [];
    await h.holder.land((input) => landed.push([...input]), (element) => element === typed_in);
    step.end();
    expect(landed).toEqual([["12"]]);
  });

  /** A hold the page takes of its own, a word and Return typed while it holds; what lands for the text `typed_in`. */
  async function landed_in_a_later_hold(h: ReturnType<typeof holder>, typed_in: Element): Promise<HeldInput[][]> {
    const keep = h.holder.hold("keep");
    h.edit("cd");
    h.key_down("Enter");
    const landed: HeldInput[][] = [];
    await h.holder.land((input) => landed.push([...input]), (element) => element === typed_in);
    keep.end();
    h.draw();
    return landed;
  }

  it("decides nothing of what a later hold holds once the hold it came in has ended", async () => {
    const h = holder();
    const typed_in = h.element('<div class="editor" contenteditable="true" tabindex="0"></div>');
    const button = h.element("<button>大纲</button>");
    const first = h.holder.hold();
    h.edit("ab");
    press_on(button);
    button.focus();
    first.end();
    h.draw();
    expect(await landed_in_a_later_hold(h, typed_in)).toEqual([["cd", press("Enter")]]);
  });

  it("made while nothing is held, decides for all that a later hold holds", async () => {
    const h = holder();
    const typed_in = h.element('<div class="editor" contenteditable="true" tabindex="0"></div>');
    const field = h.element("<textarea></textarea>");
    const first = h.holder.hold();
    h.edit("ab");
    first.end();
    h.draw();
    press_on(field);
    field.focus();
    expect([await landed_in_a_later_hold(h, typed_in), h.inserted]).toEqual([[], ["cd\n"]]);
  });
});
