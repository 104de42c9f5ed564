// Who gets what the writer types while the library's steps run, decided
// from the order of the writer's words (switches and steps asked for,
// presses) that the page's holder keeps. What was typed in a manuscript
// goes into it before a step leaves it; when a step opens another in its
// place, what was typed until the page has drawn that one goes into the one
// left, which is then saved and ended before the step does. Nothing here
// waits for a hold to end: the queue never waits on a hold that waits for
// the queue, so a quit, which takes everything held into the open
// manuscript, always ends.
import type { InputHold, InputHolding, TextReceiver } from "../shell/input_hold";
import { type EditorSession, type_held } from "./editor_session";

/** What the route asks of the controller. */
export interface RouteHost {
  /**
   * `leaving` could not be saved with what it took: it comes back in place
   * of `shown`, with the page `view` it had, while `shown` is the open one;
   * otherwise it ends.
   */
  bring_back(leaving: EditorSession, shown: EditorSession, view: Node[]): void;
  /** A manuscript left has ended; its title line changed while it took the keys when `retitled`. */
  left(retitled: boolean): void;
}

export class TypingRoute {
  constructor(
    private readonly input: InputHolding,
    /** Settles once the page has drawn what changed. */
    private readonly drawn: () => Promise<void>,
    private readonly host: RouteHost,
  ) {}

  /** What was typed in `editor`'s manuscript and held goes in at its caret. */
  land_in(editor: EditorSession): Promise<void> {
    return this.input.land(
      (input) => type_held(editor, input),
      (element) => editor.owns(element),
    );
  }

  /**
   * Holds what is typed while `leaving` makes way for another manuscript,
   * unless the writer's latest press put the keys elsewhere, where they go on.
   */
  hold_while_leaving(leaving: EditorSession): InputHold | null {
    return this.input.typing_elsewhere((element) => leaving.owns(element)) ? null : this.input.hold("keep");
  }

  /**
   * A step showed `shown` in place of `leaving`, the manuscript typed in:
   * what was typed until the page drew it goes into `leaving` at its
   * caret, as the input method commits it, and is saved before `leaving`
   * ends. Should the save fail, `leaving` comes back in its place with its
   * text, where `view` shows it.
   */
  async hand_over(leaving: EditorSession, shown: EditorSession, view: Node[]): Promise<void> {
    await this.drawn();
    const title = leaving.titleSource();
    await this.input.land((input) => type_held(leaving, input), (element) => leaving.owns(element));
    await this.let_go(leaving, shown, view, title);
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
   * everything held goes into `editor` at its caret, whatever was still to
   * take it.
   */
  async land_all(editor: EditorSession | null): Promise<void> {
    const input = await this.input.take_all();
    if (editor) type_held(editor, input);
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
