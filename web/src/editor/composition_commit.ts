// WebKitGTK commits a composition in two steps: it deletes the composed text,
// then inserts what the input method committed. The component reads the
// deletion back from the page, and where the composition follows the same
// text (a word committed right after the same word) it may take the wrong
// characters away and keep a piece of the composition on screen, which it
// later reads back as typed: "zhong guo" twice came out "zhong guozhong
// guohong guo". So the composition's place is noted as the deletion begins,
// and the committed text replaces exactly that place in the text as it stood
// then, whatever the component made of the deletion. Its composition ends as
// the deletion begins, so that it draws the result afresh; the page's own
// composition watchers wait for the browser's real compositionend.
import { ChangeSet, type Text } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { read_page_edits } from "./page_edits";

/** The compositionend events sent to end the component's composition only. */
const component_only = new WeakSet<Event>();

/** Whether `event` ends a composition for the component only, not for the page's own watchers. */
export function ends_component_composition_only(event: Event): boolean {
  return component_only.has(event);
}

interface Commit {
  /** The text when the deletion began, and the composition's place in it. */
  doc: Text;
  from: number;
  to: number;
  /** The component's changes since. */
  since: ChangeSet;
}

const commits = new WeakMap<EditorView, Commit>();
/** Where the caret goes after a commit taken here: the browser, which inserted nothing, leaves it before the text. */
const carets = new WeakMap<EditorView, number>();

function begin_commit(view: EditorView, event: InputEvent): void {
  commits.delete(view);
  read_page_edits(view);
  const [range] = event.getTargetRanges();
  if (range) {
    const from = view.posAtDOM(range.startContainer, range.startOffset);
    const to = view.posAtDOM(range.endContainer, range.endOffset);
    const doc = view.state.doc;
    if (from <= to) commits.set(view, { doc, from, to, since: ChangeSet.empty(doc.length) });
  }
  const end = new CompositionEvent("compositionend", { data: "" });
  component_only.add(end);
  view.contentDOM.dispatchEvent(end);
}

function finish_commit(view: EditorView, event: InputEvent): boolean {
  // The deletion as the component read it counts among its changes since.
  read_page_edits(view);
  const commit = commits.get(view);
  commits.delete(view);
  if (!commit || event.data === null || view.state.readOnly) return false;
  event.preventDefault();
  const { doc, from, to, since } = commit;
  const wanted = ChangeSet.of({ from, to, insert: event.data }, doc.length);
  view.dispatch({
    changes: since.invert(doc).compose(wanted),
    selection: { anchor: from + event.data.length },
    userEvent: "input.type.compose",
  });
  carets.set(view, from + event.data.length);
  return true;
}

/** After the browser's compositionend: the caret stands after the committed text. */
function place_caret(view: EditorView): void {
  const caret = carets.get(view);
  carets.delete(view);
  if (caret === undefined) return;
  read_page_edits(view);
  if (view.state.selection.main.head !== caret && caret <= view.state.doc.length) view.dispatch({ selection: { anchor: caret } });
}

export const composition_commit = [
  EditorView.domEventHandlers({
    beforeinput(event, view) {
      if (event.inputType === "deleteCompositionText") begin_commit(view, event);
      return event.inputType === "insertFromComposition" && finish_commit(view, event);
    },
  }),
  EditorView.domEventObservers({
    // A composition taken back (Escape) ends after its deletion, with no commit.
    compositionend(event, view) {
      if (ends_component_composition_only(event)) return;
      commits.delete(view);
      place_caret(view);
    },
  }),
  EditorView.updateListener.of((update) => {
    const commit = commits.get(update.view);
    if (commit && update.docChanged) commit.since = commit.since.compose(update.changes);
  }),
];
