// The preview in the writing view: one model per editor object (so a fresh
// preview per document), fed with the page defaults, the heading target and
// the root's range slot.
import { useEffect, useState } from "react";
import { call_command } from "../client/commands";
import { same_item } from "../client/items";
import type { Prefs } from "../client/prefs";
import { page_storage } from "../client/storage";
import { ManuscriptEditor } from "../editor/manuscript_editor";
import { editor_key } from "../library/typeset_editor";
import type { RootModel } from "../workbench/root_model";
import { WordPreview } from "../wordview/WordPreview";
import { preview_editor } from "../wordview/preview_editor";
import { type PageStyle, WordPreviewModel } from "../wordview/preview_model";

const style_of = ({ size, leading, gap, width, indent, align }: Prefs): PageStyle => ({ size, leading, gap, width, indent, align });

function PreviewOf({ root, editor }: { root: RootModel; editor: ManuscriptEditor }) {
  const { prefs, wordTarget } = root.state;
  const [model] = useState(
    () =>
      new WordPreviewModel(
        { editor: preview_editor(editor), call: call_command, store: page_storage(), new_token: () => crypto.randomUUID(), edit_at: root.edit_at },
        style_of(prefs),
      ),
  );
  const { size, leading, gap, width, indent, align } = prefs;
  useEffect(() => model.set_style({ size, leading, gap, width, indent, align }), [model, size, leading, gap, width, indent, align]);
  const target = wordTarget && same_item(wordTarget.at, editor.at) ? wordTarget : null;
  useEffect(() => model.set_target(target), [model, target]);
  useEffect(() => {
    root.rangeReader = model.range_reader;
    return () => {
      if (root.rangeReader === model.range_reader) root.rangeReader = null;
    };
  }, [root, model]);
  return <WordPreview model={model} en={prefs.en} />;
}

export function WordPreviewHost({ root }: { root: RootModel }) {
  const editor = root.controller.session;
  if (!(editor instanceof ManuscriptEditor)) return null;
  return <PreviewOf key={editor_key(editor)} root={root} editor={editor} />;
}
