// What the preview needs of the open document's editor object, and how the
// real editor object provides it.
import { EditorSelection } from "@codemirror/state";
import type { Item, Styles } from "../client/records";
import { styles_field } from "../editor/band_field";
import type { ManuscriptEditor } from "../editor/manuscript_editor";
import type { TextRange } from "./word_records";

export interface PreviewEditor {
  readonly at: Item;
  /** The revision of the text as last saved. */
  readonly revision: string;
  /** Called back when the bands or the selection change. */
  readonly typeListeners: Set<() => void>;
  flush(): Promise<void>;
  selection(): TextRange;
  select(range: TextRange): void;
  styles(): Styles;
}

export function preview_editor(editor: ManuscriptEditor): PreviewEditor {
  const { view } = editor;
  return {
    at: editor.at,
    get revision() {
      return editor.revision;
    },
    typeListeners: editor.typeListeners,
    flush: () => editor.flush(),
    selection: () => {
      const { anchor, head } = view.state.selection.main;
      return { anchor, head };
    },
    select: ({ anchor, head }) => view.dispatch({ selection: EditorSelection.single(anchor, head) }),
    styles: () => view.state.field(styles_field),
  };
}
