import { text } from "../client/language";
import { MiddleViews } from "./MiddleViews";
import { SearchColumn } from "./SearchColumn";
import type { RootModel } from "../workbench/root_model";
import { ScopePicker } from "../manuscripts/ScopePicker";
import { PLACE_TEXTS } from "./frame_texts";

/**
 * The middle column. While a materials view or the outline page is open it
 * holds their heading and the element they put their lists into; otherwise
 * the search pane, or the list and the details.
 */
export function MiddleColumn({ root }: { root: RootModel }) {
  const { state, derived, controller } = root;
  const context = state.materials ?? (state.page === "atlas" ? "atlas" : null);
  return (
    <section id="middle" className={derived.searching ? "middle searching" : "middle"}>
      {!derived.searching && context && (
        <div className="context-middle" data-context={context}>
          <div className="middle-head">
            <h2>{text(PLACE_TEXTS[context], state.prefs.en)}</h2>
            {state.materials && (
              <ScopePicker
                dir={{ root: controller.dir.root, rel: "" }}
                tree={controller.tree}
                select={(item) => controller.setDirectory(item)}
                rootsOnly
                en={state.prefs.en}
              />
            )}
          </div>
          <div
            className="context-host"
            ref={(element) => {
              root.contextHost = element;
            }}
          />
        </div>
      )}
      {derived.searching && <SearchColumn root={root} />}
      {!derived.searching && !context && <MiddleViews root={root} />}
    </section>
  );
}
