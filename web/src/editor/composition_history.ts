// An input method's composition shows passing text (Pinyin letters, the
// candidate it would choose) that the writer has not committed. None of it
// may become a state that undo returns to: the component's history would
// keep the text at whatever step the browser happened to split the commit
// into ("你好我们shi jie", letters never committed). So while a composition
// is open its changes stay out of the history, and once it has ended its net
// change (from the text before it to the committed text) goes in as one
// typing step: grouped with the typing before it by the pause before its
// first key, and with the typing after it by the pause after its commit, as
// typed letters are grouped.
//
// Until then the text without the passing text is the writer's text: what
// is saved, and what the changes marked `passing_change` do not touch.
import { historyKeymap } from "@codemirror/commands";
import { Annotation, ChangeSet, EditorState, StateEffect, StateField, type Text, Transaction } from "@codemirror/state";
import { type Command, EditorView, keymap } from "@codemirror/view";
import { outside_composition } from "../shell/composition_undo";
import { ends_component_composition_only } from "./composition_commit";
import { read_page_edits } from "./page_edits";

export interface OpenComposition {
  /** The text when the composition began: the writer's text while it is open. */
  before: Text;
  /** Every change made since, leading from `before` to the text shown. */
  changes: ChangeSet;
  /** When its first key came (ms since 1970). */
  began: number;
}

const composition_began = StateEffect.define<number>();
const composition_recorded = StateEffect.define<null>();

/** Marks a change made while a composition is open, including the step that takes it back to record it. */
export const passing_change = Annotation.define<boolean>();

const open_composition = StateField.define<OpenComposition | null>({
  create: () => null,
  update(open, transaction) {
    for (const effect of transaction.effects) {
      if (effect.is(composition_recorded)) return null;
      if (effect.is(composition_began) && !open) {
        const before = transaction.startState.doc;
        open = { before, changes: ChangeSet.empty(before.length), began: effect.value };
      }
    }
    if (open && transaction.docChanged) return { ...open, changes: open.changes.compose(transaction.changes) };
    return open;
  },
});

const out_of_history = EditorState.transactionExtender.of((transaction) =>
  transaction.startState.field(open_composition) ? { annotations: [Transaction.addToHistory.of(false), passing_change.of(true)] } : null,
);

/** The composition open in `state`, if any (also one that has ended and waits to be recorded). */
export function open_composition_of(state: EditorState): OpenComposition | null {
  return state.field(open_composition, false) ?? null;
}

/** The writer's text: the text shown, without a composition's passing text. */
export function written_text(state: EditorState): Text {
  return open_composition_of(state)?.before ?? state.doc;
}

/** Views whose composition the browser has ended, not yet recorded. */
const ended = new WeakSet<EditorView>();

function begin(view: EditorView): void {
  // A commit still waiting to be recorded is the writer's text from here on,
  // saved while this composition is open: recorded now, it joins this one's
  // word in one undo step as typing right after a commit does.
  record_ended_composition(view);
  ended.delete(view);
  read_page_edits(view);
  view.dispatch({ effects: composition_began.of(Date.now()) });
}

/** Where the last inserted text of `changes` ends, or null when they insert nothing. */
function end_of_last_insert(changes: ChangeSet): number | null {
  let end: number | null = null;
  changes.iterChanges((_fromA, _toA, fromB, toB) => {
    if (toB > fromB) end = toB;
  });
  return end;
}

/**
 * Records a composition the browser has ended: its changes are taken back
 * unseen by the history, then made again as one typing step dated at its
 * first key; a last step that rewrites the final character as it stands
 * dates the group at the commit, so that what is typed right after joins it.
 */
export function record_ended_composition(view: EditorView): void {
  if (!ended.has(view) || !open_composition_of(view.state)) return;
  ended.delete(view);
  read_page_edits(view);
  const state = view.state;
  const { before, changes, began } = open_composition_of(state)!;
  const back = state.update({ changes: changes.invert(before), effects: composition_recorded.of(null) });
  if (changes.empty) return view.dispatch(back);
  const typed = back.state.update({ changes, selection: state.selection, userEvent: "input.type", annotations: Transaction.time.of(began) });
  const steps = [back, typed];
  const end = end_of_last_insert(changes);
  if (end !== null) {
    const last = { from: end - 1, to: end, insert: state.sliceDoc(end - 1, end) };
    steps.push(typed.state.update({ changes: last, userEvent: "input.type.compose" }));
  }
  view.dispatch(steps);
}

/** Whether the browser has ended a composition whose commit is not yet recorded. */
export function composition_ended(view: EditorView): boolean {
  return ended.has(view) && open_composition_of(view.state) !== null;
}

/** Whether a composition is still open in `view`; one the browser has ended is recorded first, as the step it makes. */
function composing(view: EditorView): boolean {
  record_ended_composition(view);
  return open_composition_of(view.state) !== null;
}

/** A history command of the editor, idle while a composition runs in it. */
export const outside_editor_composition = (command: Command): Command => outside_composition(composing, command);

/** The component's undo and redo keys, idle while a composition runs. */
export const history_keys = keymap.of(historyKeymap.map((binding) => ({ ...binding, run: binding.run && outside_editor_composition(binding.run) })));

export const composition_history = [
  open_composition,
  out_of_history,
  EditorView.domEventObservers({
    compositionstart: (_event, view) => begin(view),
    compositionend: (event, view) => {
      if (!ends_component_composition_only(event)) ended.add(view);
    },
  }),
];
