// @vitest-environment jsdom
// Who gets what the writer types while library steps run, with the page's
// real holder of typed input under the real controller: each row is what a
// writer does (presses, words typed, steps asked for) in the order the page
// sees it, and where every word must end up; the quit that ends each row
// must end, whatever is still held.
import { afterEach, describe, expect, it } from "vitest";
import type { Change, Item } from "../client/records";
import { type ControllerFixture, controller_fixture, document_bytes, library_tree, outcome_of, settled } from "../testing/controller_fixture";
import { FakeCommands } from "../testing/fake_commands";
import type { FakeEditor } from "../testing/fake_editor";
import { MemoryStore } from "../testing/memory_store";
import { InputHolder, SIGHT_MS } from "../shell/input_hold";
import { PressHold } from "../shell/press_hold";
import { open_editor_receiver } from "./typing_route";

const A: Item = { root: "managed", rel: "甲.md" };
const B: Item = { root: "managed", rel: "乙.md" };
const B7: Item = { root: "managed", rel: "乙7.md" };
const A2: Item = { root: "managed", rel: "甲2.md" };
const IMPORTED: Item = { root: "managed", rel: "长河.md" };
const NEW: Item = { root: "managed", rel: "无标题文稿.md" };
const LIBRARY = library_tree("甲.md", "乙.md");
const RENAMED = library_tree("甲.md", "乙7.md");

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

function answer(change: Change): unknown {
  switch (change.kind) {
    case "welcome":
      return outcome_of(A, LIBRARY);
    case "rename":
      return change.at.rel === A.rel ? outcome_of(A2, library_tree("甲2.md", "乙.md")) : outcome_of(B7, RENAMED);
    case "newDocument":
      return outcome_of(NEW, library_tree("甲.md", "乙.md", "无标题文稿.md"));
    default:
      throw new Error(`no answer for ${change.kind}`);
  }
}

/** The holder of the row under way: the page's press hold, installed once, holds for it. */
let row_holder: InputHolder | null = null;
const HOLDING_FOR_NO_ROW = { hold: () => ({ word: 0, end: () => undefined }) } as unknown as InputHolder;
new PressHold(window, () => row_holder ?? HOLDING_FOR_NO_ROW, () => true);

/**
 * The page: the holder and the press hold as the page installs them, on
 * frames the test draws (or never: a minimised window) and a clock it
 * moves; the controller on fake commands whose answers it gives when the
 * row says.
 */
async function writer_page(frames_drawn: boolean) {
  const frames: (() => void)[] = [];
  const timers: { at: number; step: () => void }[] = [];
  let now = 0;
  const commands = new FakeCommands()
    .on("mutate", (args) => answer(args.op as Change))
    .on("workspace", () => LIBRARY)
    .on("read_document", (args) => document_bytes(`正文 of ${(args.at as Item).rel}`))
    .on("read_typesetting", () => ({ styles: {}, token: null, titleLine: false }))
    .on("window_action", () => null);
  const holder: InputHolder = new InputHolder({
    window,
    next_frame: (step) => void (frames_drawn && frames.push(step)),
    after: (ms, step) => void timers.push({ at: now + ms, step }),
    visible: (element) => element.isConnected,
    settle: () => Promise.resolve(),
    insert_text: (text) => {
      const field = document.activeElement;
      if (field instanceof HTMLInputElement) field.value += text;
    },
  });
  row_holder = holder;
  const h: ControllerFixture<InputHolder> = controller_fixture(commands, new MemoryStore(), { restarted: false, session: new MemoryStore() }, holder);
  holder.set_receiver(open_editor_receiver(() => h.controller.session));
  holder.set_unplaced(h.controller.typedNowhere);
  h.controller.start();
  await settled(h.controller);

  /** Lets the page run: its turns, the frames it draws and the clock up to `ms` later. */
  const pass = async (ms = 0) => {
    const until = now + ms;
    for (let turn = 0; turn < 40; turn++) {
      await tick();
      frames.splice(0).forEach((step) => step());
      const due = timers.filter((timer) => timer.at <= until).sort((a, b) => a.at - b.at)[0];
      if (due) {
        timers.splice(timers.indexOf(due), 1);
        now = Math.max(now, due.at);
        due.step();
      }
    }
    now = until;
  };
  const editor_of = (item: Item) => h.editors.filter((editor) => editor.at.rel === item.rel).at(-1) as FakeEditor;
  /** A press of `button` on `element`, which takes the focus as a press gives it. */
  const press = (element: Element, button = 0) => {
    element.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true, button }));
    if (element instanceof HTMLElement) element.focus();
  };
  /** A click that ends a press on a control, after which `then` runs as the click's doing. */
  const release = async (element: Element, then: () => void) => {
    element.dispatchEvent(new MouseEvent("pointerup", { bubbles: true, button: 0 }));
    then();
    await pass();
  };
  /** Letters typed where the focus is: the holder's field, an editor's text, a plain field. */
  const type = (text: string) => {
    const active = document.activeElement;
    if (active instanceof HTMLTextAreaElement && active.classList.contains("held-input")) {
      active.value += text;
      active.dispatchEvent(new InputEvent("input", { isComposing: false }));
      return;
    }
    const editor = h.editors.find((each) => each.text_area === active);
    if (editor) return editor.type(text);
    if (active instanceof HTMLInputElement) active.value += text;
  };
  const typed_into = (item: Item) =>
    h.editors
      .filter((editor) => editor.at.rel === item.rel)
      .flatMap((editor) => editor.log.filter(([what]) => what === "type").map(([, text]) => text))
      .join("");
  /** A row of the tree, a menu and a form of the page, as controls. */
  const control = (html: string) => {
    const made = document.createElement("div");
    made.innerHTML = html;
    const element = made.firstElementChild as HTMLElement;
    document.body.append(element);
    return element;
  };
  const quit = async () => {
    const quitting = h.controller.quit();
    await pass(SIGHT_MS);
    await quitting;
    return h.commands.named("window_action");
  };
  const focus_at_end = () => editor_of(A).focus();
  return { h, holder, pass, editor_of, press, release, type, typed_into, control, quit, focus_at_end, focus_when_typed: undefined as string | undefined };
}

type Page = Awaited<ReturnType<typeof writer_page>>;

afterEach(() => {
  row_holder = null;
  document.body.replaceChildren();
});

interface Row {
  name: string;
  frames_drawn: boolean;
  /** What the writer and the program do, in order. */
  does: (page: Page) => Promise<void>;
  /** Where the words end up: a manuscript's typed text, or a field's value. */
  expected: (page: Page) => unknown[];
  result: unknown[];
}

/** A drop of a file while a click on 乙 waits behind it, then a press in 甲's text and a word, as the import opens what it read. */
async function press_in_the_one_left_behind_a_switch(page: Page, after_import = library_tree("甲.md", "乙.md", "长河.md")): Promise<void> {
  const { h, pass, press, type } = page;
  page.focus_at_end();
  h.commands.hold("collect_drop");
  h.events.get("writer-files-dropped")?.([0, 0]);
  await pass();
  h.controller.select(B, false);
  await pass();
  press(page.editor_of(A).text_area);
  type("abc");
  h.commands.release("collect_drop", () => outcome_of(IMPORTED, after_import));
  await pass();
  type("def");
  await pass(SIGHT_MS);
}

/** A new manuscript asked for, by Ctrl+N or a button. */
const new_manuscript = (page: Page) => void page.h.controller.mutate({ kind: "newDocument", dir: { root: "managed", rel: "" }, en: false });

/** A rename of `at` whose answer waits: the call returned gives it, and settles once the rename has ended. */
function rename_held(page: Page, at: Item, name: string): () => Promise<void> {
  const change: Change = { kind: "rename", at, name };
  page.h.commands.hold("mutate");
  const renaming = page.h.controller.mutate(change);
  return async () => {
    page.h.commands.release("mutate", () => answer(change));
    await renaming;
  };
}

const rows: Row[] = [
  {
    name: "a press in the manuscript another program removed, as an import opens what it read: the word stays with it, which comes back as it cannot be saved",
    frames_drawn: true,
    does: async (page) => {
      // Its file gone, it cannot be saved from the moment the import shows.
      page.h.page.drawing = () => void (page.editor_of(A).flush_failure = "CONFLICT");
      await press_in_the_one_left_behind_a_switch(page, library_tree("乙.md", "长河.md"));
      // The disk takes it again, so that the quit saves it.
      page.editor_of(A).flush_failure = null;
    },
    expected: (page) => [page.typed_into(A), page.h.controller.doc, page.h.controller.error],
    result: ["abcdef", A, "CONFLICT"],
  },
  {
    name: "a press in the manuscript an import leaves, a switch asked before it: the word there, saved, then the switch",
    frames_drawn: true,
    does: press_in_the_one_left_behind_a_switch,
    expected: (page) => [page.typed_into(A), page.editor_of(A).log.slice(-2), page.h.controller.doc],
    result: ["abcdef", [["flush"], ["destroy"]], B],
  },
  {
    name: "the same while the window draws no frame",
    frames_drawn: false,
    does: press_in_the_one_left_behind_a_switch,
    expected: (page) => [page.typed_into(A), page.editor_of(A).log.slice(-2), page.h.controller.doc],
    result: ["abcdef", [["flush"], ["destroy"]], B],
  },
  {
    name: "a press back in the manuscript a rename of another leaves, then a right-click on its row and a form: the form keeps the focus and its keys",
    frames_drawn: true,
    does: async (page) => {
      const { pass, press, type, control, release } = page;
      page.focus_at_end();
      const renamed = rename_held(page, B, "乙7.md");
      await pass();
      press(page.editor_of(A).text_area);
      type("w1");
      const row = control('<div role="treeitem" tabindex="0">甲</div>');
      press(row, 2);
      const menu = control('<div role="menu" tabindex="-1"><button>重命名</button></div>');
      menu.focus();
      const entry = menu.querySelector("button") as HTMLButtonElement;
      press(entry);
      await release(entry, () => {
        menu.remove();
        control('<input class="name-field" value="甲.md">').focus();
      });
      page.focus_when_typed = document.activeElement?.className;
      type("8");
      await renamed();
      await pass(SIGHT_MS);
    },
    expected: (page) => [
      page.typed_into(A),
      page.typed_into(B7),
      (document.querySelector(".name-field") as HTMLInputElement).value,
      page.focus_when_typed,
      document.activeElement?.className,
    ],
    result: ["w1", "", "甲.md8", "name-field", "name-field"],
  },
  {
    name: "a press back in the manuscript a rename of itself freezes, before it froze: the word in it at its new place",
    frames_drawn: true,
    does: async (page) => {
      const { pass, press, type } = page;
      page.focus_at_end();
      const renamed = rename_held(page, A, "甲2.md");
      press(page.editor_of(A).text_area);
      type("天");
      await pass();
      type("涯");
      await renamed();
      await pass(SIGHT_MS);
    },
    expected: (page) => [page.typed_into(A), page.typed_into(A2)],
    result: ["天", "涯"],
  },
  {
    name: "a press in the manuscript a rename opened, before the step has ended: the word there at once",
    frames_drawn: true,
    does: async (page) => {
      const { h, pass, press, type } = page;
      page.focus_at_end();
      h.page.drawing = () => {
        h.page.drawing = () => undefined;
        press(page.editor_of(B7).text_area);
        type("我们");
      };
      await h.controller.mutate({ kind: "rename", at: B, name: "乙7.md" });
      await pass(SIGHT_MS);
      type("去");
    },
    expected: (page) => [page.typed_into(A), page.typed_into(B7)],
    result: ["", "我们去"],
  },
  {
    name: "a new manuscript asked for after the press leads: what follows it goes there",
    frames_drawn: true,
    does: async (page) => {
      const { pass, press, type } = page;
      page.focus_at_end();
      const renamed = rename_held(page, B, "乙7.md");
      await pass();
      press(page.editor_of(A).text_area);
      type("ab");
      new_manuscript(page);
      type("cd");
      await renamed();
      await pass(SIGHT_MS);
    },
    expected: (page) => [page.typed_into(A), page.typed_into(NEW), page.h.controller.doc],
    result: ["ab", "cd", NEW],
  },
  {
    name: "a word typed while a button is pressed during a rename goes where the button's click leads, not into the manuscript the rename lands in",
    frames_drawn: true,
    does: async (page) => {
      const { pass, press, type, control, release } = page;
      page.focus_at_end();
      type("甲");
      const renamed = rename_held(page, B, "乙7.md");
      await pass();
      const button = control("<button>新建文稿</button>");
      press(button);
      type("乙");
      await renamed();
      await release(button, () => new_manuscript(page));
      await pass(SIGHT_MS);
    },
    expected: (page) => [page.typed_into(A), page.typed_into(NEW)],
    result: ["甲", "乙"],
  },
  {
    name: "a press in the one left keeps what is typed until the writer can have seen the change, and no longer",
    frames_drawn: true,
    does: async (page) => {
      const { pass, press, type } = page;
      page.focus_at_end();
      const renamed = rename_held(page, B, "乙7.md");
      await pass();
      press(page.editor_of(A).text_area);
      await renamed();
      // The writer's sight takes a quarter of a second.
      await pass(249);
      type("还");
      await pass(1);
      type("新");
    },
    expected: (page) => [page.typed_into(A), page.typed_into(B7)],
    result: ["还", "新"],
  },
];

describe("who gets the keys typed while a library step runs", () => {
  it.each(rows.map((row) => [row.name, row] as const))("%s", async (_, row) => {
    const page = await writer_page(row.frames_drawn);
    await row.does(page);
    expect(row.expected(page)).toEqual(row.result);
    expect(await page.quit()).toEqual([{ action: "close" }]);
    expect(page.holder.holding).toBe(false);
  });
});
