import type { ChangeSet } from "@codemirror/state";
import type { Edit } from "../client/records";

/** One edit per changed range of the old text, ascending; touching ranges come as one. */
export function edits_of(changes: ChangeSet): Edit[] {
  const edits: Edit[] = [];
  changes.iterChanges((from, to, _fromB, _toB, inserted) => {
    const text = inserted.toString();
    if (from < to || text) edits.push({ from, to, text });
  });
  return edits;
}
