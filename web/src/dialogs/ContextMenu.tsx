import type { Root } from "../client/records";
import { text } from "../client/language";
import { type ContextAction, type ContextMenuRequest, context_entries, menu_position } from "./context_menu";

export interface ContextMenuProps {
  request: ContextMenuRequest;
  roots: readonly Root[];
  en: boolean;
  run: (action: ContextAction) => void;
  close: () => void;
}

/** The menu over a transparent backdrop; pressing or right-clicking the backdrop closes it. */
export function ContextMenu({ request, roots, en, run, close }: ContextMenuProps) {
  const place = menu_position(request.x, request.y, window.innerWidth, window.innerHeight);
  return (
    <>
      <div
        className="menu-back"
        onMouseDown={close}
        onContextMenu={(event) => {
          event.preventDefault();
          close();
        }}
      />
      <div className="context-menu" role="menu" style={place}>
        {context_entries(request.item, request.folder, roots).map((entry) => (
          <button key={entry.label[1]} type="button" role="menuitem" onClick={() => run(entry.action)}>
            {text(entry.label, en)}
          </button>
        ))}
      </div>
    </>
  );
}
