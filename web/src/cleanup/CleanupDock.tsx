import type { RootModel } from "../workbench/root_model";
import { CleanupSection } from "./CleanupSection";
import "./cleanup-dock.css";

/** Holds the cleanup section beside the text while the typesetting panel that hosts it is not in place. */
export function CleanupDock({ root }: { root: RootModel }) {
  return (
    <aside className="cleanup-dock" id="type-inspector" aria-label={root.state.prefs.en ? "Typesetting" : "排版"}>
      <CleanupSection root={root} />
    </aside>
  );
}
