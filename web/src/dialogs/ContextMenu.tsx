import { useLayoutEffect, useRef } from "react";
import type { Root } from "../client/records";
import { text } from "../client/language";
import { useFocusReturn } from "../ui/focus_return";
import { type ContextAction, type ContextMenuRequest, context_entries, menu_position } from "./context_menu";

export interface ContextMenuProps {
  request: ContextMenuRequest;
  roots: readonly Root[];
  en: boolean;
  run: (action: ContextAction) => void;
  close: () => void;
}

/**
 * The menu over a transparent backdrop; pressing or right-clicking the
 * backdrop closes it. It holds the focus while it shows, as a sheet does,
 * and gives it back when it closes: a row that the right-click focused
 * would keep it otherwise.
 */
export function ContextMenu({ request, roots, en, run, close }: ContextMenuProps) {
  const menu = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => menu.current?.focus({ preventScroll: true }), []);
  useFocusReturn();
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
      <div ref={menu} className="context-menu" role="menu" tabIndex={-1} style={place}>
        {context_entries(request.item, request.folder, roots).map((entry) => (
          <button key={entry.label[1]} type="button" role="menuitem" onClick={() => run(entry.action)}>
            {text(entry.label, en)}
          </button>
        ))}
      </div>
    </>
  );
}
