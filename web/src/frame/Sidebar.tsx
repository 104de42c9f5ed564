import { text } from "../client/language";
import { InlineName } from "../dialogs/NameForm";
import { Icon } from "../ui/Icon";
import { SidebarTree } from "./SidebarTree";
import type { IconName } from "../ui/icons";
import { handle_menu } from "../workbench/menu_ids";
import type { RootModel } from "../workbench/root_model";
import { FRAME_TEXTS, PLACE_TEXTS } from "./frame_texts";

const PLACES: readonly { icon: IconName; kind: keyof typeof PLACE_TEXTS }[] = [
  { icon: "search", kind: "search" },
  { icon: "outline", kind: "atlas" },
  { icon: "idea", kind: "notes" },
  { icon: "tag", kind: "tags" },
  { icon: "trash", kind: "trash" },
];

function SidebarAction({ className, icon, label, action, disabled = false }: { className: string; icon: IconName; label: string; action: () => void; disabled?: boolean }) {
  return (
    <button type="button" className={`sidebar-action ${className}`} title={label} aria-label={label} disabled={disabled} onClick={action}>
      <Icon name={icon} size={17} />
      <span>{label}</span>
    </button>
  );
}

/** The sidebar, or (with the sidebar turned off) the narrow rail of its icons. */
export function Sidebar({ root, rail }: { root: RootModel; rail: boolean }) {
  const { state, derived, controller } = root;
  const { en } = state.prefs;
  const offline = derived.currentRoot?.online === false;
  const dialog = state.nameDialog;
  return (
    <aside id="sidebar" className={rail ? "sidebar icon-rail" : "sidebar"}>
      <SidebarAction className="create" icon="new" label={text(FRAME_TEXTS.newDraft, en)} disabled={offline} action={() => root.new_document()} />
      <nav className="places">
        {PLACES.map(({ icon, kind }) => {
          const label = text(PLACE_TEXTS[kind], en);
          return (
            <button
              key={kind}
              type="button"
              className="place"
              title={label}
              aria-label={label}
              aria-current={state.materials === kind || state.page === kind ? "page" : undefined}
              disabled={!root.can_open(kind)}
              onClick={() => root.open_page(kind)}
            >
              <Icon name={icon} size={17} />
              <span>{label}</span>
            </button>
          );
        })}
      </nav>
      <hr className="section-rule" />
      <SidebarAction className="create-folder" icon="folderPlus" label={text(FRAME_TEXTS.newFolder, en)} action={() => handle_menu(root, "folder")} />
      <SidebarAction className="add-root" icon="mount" label={text(FRAME_TEXTS.addFolder, en)} action={() => void root.run_pick_folder("mount")} />
      {rail && <SidebarAction className="rail-library" icon="folder" label={text(FRAME_TEXTS.showLibrary, en)} action={() => root.set_prefs({ left: true })} />}
      {dialog && derived.nameInline && (
        <InlineName
          dialog={dialog}
          tree={controller.tree}
          en={en}
          edit={root.edit_name_dialog}
          close={root.close_name_dialog}
          submit={root.submit_name_dialog}
        />
      )}
      {derived.leftShown && <SidebarTree root={root} />}
    </aside>
  );
}
