// What the search pane asks of the library: a page of hits, and opening one.
import type { CallCommand } from "../client/commands";
import { same_item } from "../client/items";
import type { Hit, Item, SearchResult } from "../client/records";
import type { LibraryController } from "../library/library_controller";

/** One page of the hits of `query` below `at`, from the `offset`-th on. */
export const search_library = (call: CallCommand, args: { at: Item; query: string; offset: number }): Promise<SearchResult> =>
  call("find_in_library", { ...args });

/** What opening a hit needs of the page around the pane. */
export interface HitTarget {
  /** Leaves any materials page for the text in mode "edit". */
  show_text(): void;
  next_frame(step: () => void): void;
}

/**
 * Opens a search hit without focus; it lands only where the query still
 * stands at its position, and then the caret goes there on the next frame.
 */
export const open_hit = (controller: LibraryController, hit: Hit, query: string, target: HitTarget): Promise<boolean> =>
  controller.queue_switch(async () => {
    await controller.open(hit.item, { focus: false });
    const session = controller.session;
    if (!session || !same_item(session.at, hit.item) || session.text().slice(hit.at, hit.at + query.length) !== query) return false;
    target.show_text();
    session.mark(query);
    target.next_frame(() => {
      session.measure();
      session.jump(hit.at);
    });
    return true;
  }, true);
