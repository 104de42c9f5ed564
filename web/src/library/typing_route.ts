// Who gets what the writer types while the library's steps run, decided
// from the order of the writer's words (switches and steps asked for,
// presses) that the page's holder keeps. What was typed in a manuscript
// goes into it before a step leaves it; when a step opens another in its
// place, what was typed until the page has drawn that one goes into the one
// left, and after a press in the one left, what is typed until the writer
// can have seen the change too. The one left is then saved and ended, and
// only then does the queue's next step run. Nothing here waits for a hold
// to end: the queue never waits on a hold that waits for the queue, so a
// quit, which takes everything held into the open manuscript, always ends.
import { failure_text } from "../client/commands";
import type { HeldInput, InputHold, InputHolding, TextReceiver } from "../shell/input_hold";
import { type EditorSession, type_held } from "./editor_session";

/** What the route asks of the controller. */
export interface RouteHost {
  /** The editor of the open manuscript now. */
  open_editor(): EditorSession | null;
  /** Focuses the open manuscript's editor, once what is held for it has gone in. */
  focus_open(): void;
  /**
   * `leaving` could not be saved with what it took: it comes back in place
   * of `shown`, with the page `view` it had, while `shown` is the open one;
   * otherwise it ends.
   */
  bring_back(leaving: EditorSession, shown: EditorSession, view: Node[]): void;
  /** A manuscript left has ended; its title line changed while it took the keys when `retitled`. */
  left(retitled: boolean): void;
  /** A failure of letting a manuscript go, for the banner. */
  failed(text: string): void;
}

export class TypingRoute {
  /** Settles once no manuscript a step left still waits for its keys and its save. */
  private letting_go: Promise<void> = Promise.resolve();

  constructor(
    private readonly input: InputHolding,
    /** Settles once the page has drawn what changed. */
    private readonly drawn: () => Promise<void>,
    private readonly host: RouteHost,
  ) {}

  /** The queue's next step runs once this settles. */
  next_step = (): Promise<void> => this.letting_go;

  /** What was typed in `editor`'s manuscript and held goes in at its caret, while it is the open one. */
  land_in(editor: EditorSession): Promise<void> {
    return this.input.land(
      (input) => {
        if (this.host.open_editor() === editor) type_held(editor, input);
      },
      (element) => editor.owns(element),
    );
  }

  /**
   * Holds what is typed while `leaving` makes way for another manuscript,
   * unless input is held already or the writer's latest press put the
   * keys elsewhere, where they go on.
   */
  hold_while_leaving(leaving: EditorSession): InputHold | null {
    if (this.input.holding || this.input.typing_elsewhere((element) => leaving.owns(element))) return null;
    return this.input.hold("keep");
  }

  /**
   * A step showed `shown` in place of `leaving`, the manuscript typed in:
   * what was typed until the page drew it goes into `leaving` at its
   * caret, as the input method commits it, and is saved before `leaving`
   * ends. A press the writer made in `leaving`'s text keeps for it what is
   * typed until they can have seen the change; the queue's next step waits
   * for that and the save, the step itself does not. Should the save fail,
   * `leaving` comes back in its place with its text, where `view` shows it.
   */
  async hand_over(leaving: EditorSession, shown: EditorSession, view: Node[]): Promise<void> {
    await this.drawn();
    const title = leaving.titleSource();
    const owns = (element: Element) => leaving.owns(element);
    await this.input.land((input) => type_held(leaving, input), owns);
    const kept = this.input.keep_for_press(owns, (input, seen) => this.keep(leaving, input, seen));
    if (!kept) return this.let_go(leaving, shown, view, title);
    this.letting_go = kept.then(() => this.let_go(leaving, shown, view, title)).catch((failure) => this.host.failed(failure_text(failure)));
  }

  /** What was typed after the press in `leaving` goes there; once the writer can have seen the change, the open manuscript takes the focus. */
  private keep(leaving: EditorSession, input: readonly HeldInput[], seen: boolean): void {
    type_held(leaving, input);
    if (seen) this.host.focus_open();
  }

  /** Saves what `leaving` took and ends it, or brings it back when the save fails. */
  private async let_go(leaving: EditorSession, shown: EditorSession, view: Node[], title: string): Promise<void> {
    try {
      if (leaving.isDirty) await leaving.flush();
    } catch (failure) {
      this.host.bring_back(leaving, shown, view);
      throw failure;
    }
    leaving.destroy();
    this.host.left(leaving.titleSource() !== title);
  }

  /**
   * For a quit: once the window has handed on every key it took,
   * everything held goes into `editor` at its caret while it is the open
   * one, whatever was still to take it.
   */
  async land_all(editor: EditorSession | null): Promise<void> {
    const input = await this.input.take_all();
    if (editor && this.host.open_editor() === editor) type_held(editor, input);
  }
}

/**
 * Types held input into the open manuscript's editor through its own
 * transactions and key bindings, focusing it through its view, which keeps
 * its caret: a bare focus of its text area lets the page put the caret at
 * the start, and a busy editor takes that for the writer's choice.
 */
export function open_editor_receiver(open_editor: () => EditorSession | null): TextReceiver {
  return {
    owns: (target) => open_editor()?.owns(target) ?? false,
    receive: (_target, input, focus) => {
      const session = open_editor();
      if (!session) return;
      if (focus) session.focus();
      type_held(session, input);
    },
  };
}
