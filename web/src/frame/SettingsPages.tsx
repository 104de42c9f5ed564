import type { RootModel } from "../workbench/root_model";
import { HelpPage } from "../settings/HelpPage";
import { SettingsPage } from "../settings/SettingsPage";

/** The settings, guide or keys page when the root shows one of them in the writing area. */
export function SettingsPages({ root }: { root: RootModel }) {
  const { state, controller } = root;
  const { prefs, page } = state;
  if (page === "guide" || page === "keys") return <HelpPage kind={page} en={prefs.en} close={root.close_page} />;
  if (page !== "settings") return null;
  const library = controller.tree.roots.find((candidate) => candidate.managed);
  return (
    <SettingsPage
      prefs={prefs}
      change={root.set_prefs}
      path={library?.path ?? ""}
      close={root.close_page}
      migrate={() => void root.run_pick_folder("migrate")}
      typeset={root.open_inspector}
    />
  );
}
