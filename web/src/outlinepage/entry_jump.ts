// Going from an outline entry to its place in the manuscript.
import { same_item } from "../client/items";
import { text } from "../client/language";
import type { LibraryController } from "../library/library_controller";
import type { OutlineNode } from "../outline/outline_node";
import { OUTLINEPAGE_TEXTS } from "./outlinepage_texts";

/** What the jump needs of the page around the outline. */
export interface EntryTarget {
  /** Leaves any materials page for the text in mode "edit". */
  show_text(): void;
  next_frame(step: () => void): void;
}

/**
 * Opens an outline entry's manuscript without focus and puts the caret at
 * the entry, unless the manuscript changed since the outline was built.
 */
export const jump_to_entry = (controller: LibraryController, node: OutlineNode, en: boolean, target: EntryTarget): Promise<void> =>
  controller.queue_switch(async () => {
    const source = node.source;
    if (!source) return;
    await controller.open(source.at, { focus: false });
    const session = controller.session;
    if (!session || !same_item(session.at, source.at) || session.revision !== source.revision) {
      throw new Error(text(OUTLINEPAGE_TEXTS.outlineStale, en));
    }
    target.show_text();
    target.next_frame(() => session.jump(source.from));
  }, true);
