import { type ReactNode, useLayoutEffect, useRef } from "react";
import { text } from "../client/language";
import { useFocusReturn } from "../ui/focus_return";
import { ToolButton } from "../ui/ToolButton";
import { DIALOGS_TEXTS } from "./dialogs_texts";

/** Marks the element of a sheet's content that takes the focus when the sheet opens. */
export const SHEET_START = "data-sheet-start";

export interface SheetProps {
  title: string;
  close: () => void;
  en: boolean;
  wide?: boolean;
  /** What Enter does while the focus is on the sheet itself, on none of its controls. */
  enter?: () => void;
  children: ReactNode;
}

/** The page's modal dialog: Escape, the close button and a click on the dimmed backdrop call `close`; the focus goes back when it closes. */
export function Sheet({ title, close, en, wide = false, enter, children }: SheetProps) {
  const dialog = useRef<HTMLDialogElement>(null);
  useLayoutEffect(() => {
    const element = dialog.current;
    if (!element) return;
    element.showModal();
    // The content may name where to start; the close button is no place to: the dialog itself takes the focus instead.
    const start = element.querySelector<HTMLElement>(`[${SHEET_START}]`);
    if (start) start.focus({ preventScroll: true });
    else if (element.ownerDocument.activeElement === element.querySelector("header .tool")) element.focus({ preventScroll: true });
    return () => element.close();
  }, []);
  useFocusReturn();
  return (
    <dialog
      ref={dialog}
      tabIndex={-1}
      className={wide ? "sheet atlas-sheet" : "sheet"}
      aria-label={title}
      onCancel={(event) => {
        event.preventDefault();
        close();
      }}
      onKeyDown={(event) => {
        if (!enter || event.key !== "Enter" || event.target !== event.currentTarget || event.nativeEvent.isComposing) return;
        event.preventDefault();
        enter();
      }}
      onClick={(event) => {
        if (event.target !== event.currentTarget) return;
        const box = event.currentTarget.getBoundingClientRect();
        const inside = event.clientX >= box.left && event.clientX <= box.right && event.clientY >= box.top && event.clientY <= box.bottom;
        if (!inside) close();
      }}
    >
      <header>
        <h2>{title}</h2>
        <ToolButton icon="close" label={text(DIALOGS_TEXTS.close, en)} action={close} />
      </header>
      {children}
    </dialog>
  );
}
