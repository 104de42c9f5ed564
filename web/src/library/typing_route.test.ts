// @vitest-environment jsdom
// Who gets what the writer types while library steps run, and what opens,
// with the page's real holder of typed input under the real controller:
// each row is what a writer does (presses, words typed, steps asked for)
// in the order the page sees it, and where every word must end up; the quit
// that ends each row must end, whatever is still held. The writer's latest
// press decides, by order alone: rows that ran on a clock wait as long as
// they like, and nothing changes.
import { afterEach, describe, expect, it } from "vitest";
import type { Change, Item } from "../client/records";
import { type ControllerFixture, controller_fixture, document_bytes, library_tree, outcome_of, settled } from "../testing/controller_fixture";
import { FakeCommands } from "../testing/fake_commands";
import type { FakeEditor } from "../testing/fake_editor";
import { MemoryStore } from "../testing/memory_store";
import { InputHolder } from "../shell/input_hold";
import { PressHold } from "../shell/press_hold";
import { open_editor_receiver } from "./typing_route";

const A: Item = { root: "managed", rel: "甲.md" };
const B: Item = { root: "managed", rel: "乙.md" };
const B7: Item = { root: "managed", rel: "乙7.md" };
const A2: Item = { root: "managed", rel: "甲2.md" };
const IMPORTED: Item = { root: "managed", rel: "长河.md" };
const NEW: Item = { root: "managed", rel: "无标题文稿.md" };
const COPY: Item = { root: "managed", rel: "甲-副本.md" };
/** What the writer waits before the next key: long enough for anything on a clock to have run out. */
const A_WHILE = 5000;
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
    case "move":
      return outcome_of(B, LIBRARY);
    case "copyDraft":
      return outcome_of(COPY, library_tree("甲.md", "乙.md", "甲-副本.md"));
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
    await pass(A_WHILE);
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

/** A drop of a file whose reading waits; the call returned gives its answer. */
function drop_held(page: Page, after_import = library_tree("甲.md", "乙.md", "长河.md")): () => Promise<void> {
  page.h.commands.hold("collect_drop");
  page.h.events.get("writer-files-dropped")?.([0, 0]);
  return async () => {
    page.h.commands.release("collect_drop", () => outcome_of(IMPORTED, after_import));
    await page.pass();
  };
}

/** A drop of a file, a click on 乙 that waits behind it, then a press in 甲's text and a word as the import ends. */
async function press_in_the_open_one_behind_a_switch(page: Page): Promise<void> {
  const { h, pass, press, type } = page;
  page.focus_at_end();
  const imported = drop_held(page);
  await pass();
  h.controller.select(B, false);
  type("ab");
  await pass();
  press(page.editor_of(A).text_area);
  type("cd");
  await imported();
  type("ef");
  await pass(A_WHILE);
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

/** The row of a manuscript in the tree, as the page draws it. */
const manuscript_row = (page: Page, rel: string) => page.control(`<div role="treeitem" data-folder="false" data-tree-rel="${rel}" tabindex="0">${rel}</div>`);

/** What the filter field of the rows holds. */
const filter_value = () => (document.querySelector(".filter") as HTMLInputElement).value;

/** Whether an editor was ever made for `item`. */
const ever_opened = (page: Page, item: Item) => page.h.editors.some((editor) => editor.at.rel === item.rel);

const rows: Row[] = [
  {
    name: "a press in the open manuscript's text as an import ends, a switch asked before it: the writer stays, every word at the caret in order, the import in the tree and neither opened",
    frames_drawn: true,
    does: press_in_the_open_one_behind_a_switch,
    expected: (page) => [
      page.typed_into(A),
      page.h.controller.doc,
      page.h.controller.dir,
      ever_opened(page, IMPORTED),
      ever_opened(page, B),
      page.h.controller.tree.roots[0].nodes.map((node) => node.rel),
    ],
    result: ["abcdef", A, { root: "managed", rel: "" }, false, false, ["甲.md", "乙.md", "长河.md"]],
  },
  {
    name: "the same while the window draws no frame",
    frames_drawn: false,
    does: press_in_the_open_one_behind_a_switch,
    expected: (page) => [page.typed_into(A), page.h.controller.doc, ever_opened(page, IMPORTED), ever_opened(page, B)],
    result: ["abcdef", A, false, false],
  },
  {
    name: "a press in the open manuscript's text in the breath of a rename of another, which freezes it: every word in it, the renamed one not opened",
    frames_drawn: true,
    does: async (page) => {
      const { pass, press, type } = page;
      page.focus_at_end();
      type("k00");
      const renamed = rename_held(page, B, "乙7.md");
      type("k01");
      press(page.editor_of(A).text_area);
      type("k02");
      await pass();
      await renamed();
      type("k03");
      await pass(A_WHILE);
    },
    expected: (page) => [page.typed_into(A), page.h.controller.doc, ever_opened(page, B7)],
    result: ["k00k01k02k03", A, false],
  },
  {
    name: "a press in a field as an import ends, the field typed in before: it keeps the focus and every word, the import opens without them",
    frames_drawn: true,
    does: async (page) => {
      const { pass, press, type, control } = page;
      const filter = control('<input class="filter" type="search">');
      press(filter);
      type("ab");
      const imported = drop_held(page);
      await pass();
      press(filter);
      type("cd");
      await imported();
      type("ef");
      await pass(A_WHILE);
      type("gh");
    },
    expected: (page) => [filter_value(), document.activeElement?.className, page.h.controller.doc, page.typed_into(A), page.typed_into(IMPORTED)],
    result: ["abcdefgh", "filter", IMPORTED, "", ""],
  },
  {
    name: "a click on another manuscript's row as an import runs, a word, then a press in a field and a word: the first into the one clicked once it opens, the second in the field, which keeps the focus",
    frames_drawn: true,
    does: async (page) => {
      const { h, pass, press, type, control, release } = page;
      page.focus_at_end();
      const imported = drop_held(page);
      await pass();
      const row = manuscript_row(page, "乙.md");
      press(row);
      await release(row, () => h.controller.select(B, false));
      type("ab");
      const filter = control('<input class="filter" type="search">');
      press(filter);
      type("cd");
      await imported();
      await pass(A_WHILE);
      type("ef");
    },
    expected: (page) => [page.typed_into(B), filter_value(), document.activeElement?.className, page.h.controller.doc, page.typed_into(A)],
    result: ["ab", "cdef", "filter", B, ""],
  },
  {
    name: "a click on the open manuscript's row behind a reading of the tree, then a press in a field: the field keeps the focus and its words",
    frames_drawn: true,
    does: async (page) => {
      const { h, pass, press, type, control, release } = page;
      page.focus_at_end();
      h.commands.hold("workspace");
      void h.controller.refresh();
      await pass();
      const row = manuscript_row(page, "甲.md");
      press(row);
      await release(row, () => h.controller.select(A, false));
      const filter = control('<input class="filter" type="search">');
      press(filter);
      type("ab");
      h.commands.release("workspace", () => LIBRARY);
      await pass(A_WHILE);
      type("cd");
    },
    expected: () => [filter_value(), document.activeElement?.className],
    result: ["abcd", "filter"],
  },
  {
    name: "a press back in the open manuscript's text as an import runs, then in a field, whose press decides: the import opens behind the field, which keeps its words",
    frames_drawn: true,
    does: async (page) => {
      const { pass, press, type, control } = page;
      page.focus_at_end();
      const imported = drop_held(page);
      await pass();
      press(page.editor_of(A).text_area);
      type("ab");
      const filter = control('<input class="filter" type="search">');
      press(filter);
      type("cd");
      await imported();
      await pass(A_WHILE);
    },
    expected: (page) => [page.typed_into(A), filter_value(), document.activeElement?.className, page.h.controller.doc],
    result: ["ab", "cd", "filter", IMPORTED],
  },
  {
    name: "a click on another manuscript's row, then words in it as an import opens what it read: those before it is drawn go into the one clicked",
    frames_drawn: true,
    does: async (page) => {
      const { h, pass, press, type, release } = page;
      page.focus_at_end();
      const row = manuscript_row(page, "乙.md");
      press(row);
      await release(row, () => h.controller.select(B, false));
      await pass(A_WHILE);
      type("ab");
      const imported = drop_held(page);
      await pass();
      h.page.drawing = () => {
        h.page.drawing = () => undefined;
        type("cd");
      };
      await imported();
      await pass(A_WHILE);
      type("ef");
    },
    expected: (page) => [page.typed_into(B), page.typed_into(IMPORTED), page.h.controller.doc],
    result: ["abcd", "ef", IMPORTED],
  },
  {
    name: "a press where nothing is typed during a rename of another: the words typed after it go into the manuscript typed in",
    frames_drawn: true,
    does: async (page) => {
      const { pass, press, type, control } = page;
      page.focus_at_end();
      const renamed = rename_held(page, B, "乙7.md");
      await pass();
      press(control('<div class="empty-sidebar"></div>'));
      type("ab");
      await renamed();
      await pass(A_WHILE);
    },
    expected: (page) => [page.typed_into(A), page.typed_into(B7)],
    result: ["ab", ""],
  },
  {
    name: "a press in the open manuscript's text while what an import made is read: the writer stays, the word in there",
    frames_drawn: true,
    does: async (page) => {
      const { h, pass, press, type } = page;
      page.focus_at_end();
      const imported = drop_held(page);
      await pass();
      h.commands.hold("read_document");
      await imported();
      press(page.editor_of(A).text_area);
      type("ab");
      h.commands.release("read_document", () => document_bytes("长河"));
      await pass(A_WHILE);
      type("cd");
    },
    expected: (page) => [page.typed_into(A), page.h.controller.doc, ever_opened(page, IMPORTED)],
    result: ["abcd", A, false],
  },
  {
    name: "a drag of another manuscript's row, the words typed at once: all in the one dragged once it shows, none in the one left",
    frames_drawn: true,
    does: async (page) => {
      const { h, pass, press, type, release } = page;
      page.focus_at_end();
      type("甲");
      const row = manuscript_row(page, "乙.md");
      press(row);
      type("ab");
      await release(row, () => void h.controller.mutate({ kind: "move", at: B, to: { root: "managed", rel: "" }, before: "甲.md" }));
      type("cd");
      await pass(A_WHILE);
    },
    expected: (page) => [page.typed_into(A), page.typed_into(B), page.h.controller.doc],
    result: ["甲", "abcd", B],
  },
  {
    name: "a press back in the open manuscript during a rename of another, then a right-click on its row and a form: the form keeps the focus and its keys",
    frames_drawn: true,
    does: async (page) => {
      const { pass, press, type, control, release } = page;
      page.focus_at_end();
      const renamed = rename_held(page, B, "乙7.md");
      await pass();
      press(page.editor_of(A).text_area);
      type("w1");
      const row = control('<div role="treeitem" data-folder="false" tabindex="0">甲</div>');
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
      await pass(A_WHILE);
    },
    expected: (page) => [
      page.typed_into(A),
      ever_opened(page, B7),
      (document.querySelector(".name-field") as HTMLInputElement).value,
      page.focus_when_typed,
      document.activeElement?.className,
    ],
    result: ["w1", false, "甲.md8", "name-field", "name-field"],
  },
  {
    name: "a press back in the open manuscript during a rename of another, then on its row's more button: the writer stays, the renamed one not opened",
    frames_drawn: true,
    does: async (page) => {
      const { pass, press, type, control, release } = page;
      page.focus_at_end();
      const renamed = rename_held(page, B, "乙7.md");
      await pass();
      press(page.editor_of(A).text_area);
      type("w1");
      const more = control('<div role="treeitem" data-folder="false" tabindex="0">甲<span class="row-more"><button>···</button></span></div>').querySelector("button") as HTMLButtonElement;
      press(more);
      await release(more, () => undefined);
      await renamed();
      await pass(A_WHILE);
    },
    expected: (page) => [page.typed_into(A), ever_opened(page, B7), page.h.controller.doc],
    result: ["w1", false, A],
  },
  {
    name: "a press back in the open manuscript as a rename of itself freezes it: the word before the freeze in it, the rest at its new place",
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
      await pass(A_WHILE);
    },
    expected: (page) => [page.typed_into(A), page.typed_into(A2)],
    result: ["天", "涯"],
  },
  {
    name: "a press in the open manuscript's text while its copy is written: the copy opens and takes the word",
    frames_drawn: true,
    does: async (page) => {
      const { h, pass, press, type } = page;
      page.focus_at_end();
      h.commands.hold("mutate");
      const copying = h.controller.dirtyCopy();
      await pass();
      press(page.editor_of(A).text_area);
      type("副");
      h.commands.release("mutate", () => answer({ kind: "copyDraft", dir: { root: "managed", rel: "" }, name: "甲-副本", text: "" }));
      await copying;
      await pass(A_WHILE);
    },
    expected: (page) => [page.typed_into(A), page.typed_into(COPY), page.h.controller.doc],
    result: ["", "副", COPY],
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
      await pass(A_WHILE);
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
      await pass(A_WHILE);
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
      await pass(A_WHILE);
    },
    expected: (page) => [page.typed_into(A), page.typed_into(NEW)],
    result: ["甲", "乙"],
  },
  {
    name: "words typed after a row's menu was left by Escape, as an import opens what it read: those before it is drawn in the one typed in",
    frames_drawn: true,
    does: async (page) => {
      const { h, pass, press, type, control } = page;
      page.focus_at_end();
      const imported = drop_held(page);
      await pass();
      press(manuscript_row(page, "乙.md"), 2);
      const menu = control('<div role="menu" tabindex="-1"><button>重命名</button></div>');
      menu.focus();
      menu.remove();
      page.focus_at_end();
      type("ab");
      h.page.drawing = () => {
        h.page.drawing = () => undefined;
        type("cd");
      };
      await imported();
      await pass(A_WHILE);
      type("ef");
    },
    expected: (page) => [page.typed_into(A), page.typed_into(IMPORTED)],
    result: ["abcd", "ef"],
  },
  {
    name: "words typed with no press as an import opens what it read: those before it is drawn in the one typed in, those after in the import",
    frames_drawn: true,
    does: async (page) => {
      const { h, pass, type } = page;
      page.focus_at_end();
      const imported = drop_held(page);
      await pass();
      type("ab");
      h.page.drawing = () => {
        h.page.drawing = () => undefined;
        type("cd");
      };
      await imported();
      await pass(A_WHILE);
      type("ef");
    },
    expected: (page) => [page.typed_into(A), page.typed_into(IMPORTED), page.h.controller.doc],
    result: ["abcd", "ef", IMPORTED],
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
