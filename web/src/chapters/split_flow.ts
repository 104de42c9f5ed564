// Splitting the open manuscript into chapter files. The editor stays frozen
// from the first save until the store has answered, so the cut positions come
// from exactly the text whose revision the request names: nothing typed after
// the save can shift them into lines the store never saw. What is typed
// meanwhile is held, and goes into the manuscript once it is editable again.
import type { CallCommand } from "../client/commands";
import type { Change, Outcome } from "../client/records";
import type { LibraryController } from "../library/library_controller";
import { type SplitMode, plan_split } from "../outline/plan_split";

export function split_open_document(controller: LibraryController, call: CallCommand, mode: SplitMode): Promise<void> {
  return controller.queue_switch(async () => {
    const editor = controller.session;
    if (!editor) return;
    const dir = controller.dir;
    await editor.flush();
    editor.freeze(true);
    let outcome: Outcome;
    try {
      await editor.flush();
      const { headings } = await editor.analysis();
      const op: Change = { kind: "split", at: editor.at, dir, revision: editor.revision, parts: plan_split(headings, mode) };
      outcome = await call("mutate", { op });
    } finally {
      if (controller.session === editor) editor.freeze(false);
    }
    await controller.apply(outcome);
  }, false, "step");
}
