import { type ReactNode, useLayoutEffect, useRef } from "react";
import { text } from "../client/language";
import { ToolButton } from "../ui/ToolButton";
import { DIALOGS_TEXTS } from "./dialogs_texts";

export interface SheetProps {
  title: string;
  close: () => void;
  en: boolean;
  wide?: boolean;
  children: ReactNode;
}

/** The page's modal dialog: Escape, the close button and a click on the dimmed backdrop call `close`. */
export function Sheet({ title, close, en, wide = false, children }: SheetProps) {
  const dialog = useRef<HTMLDialogElement>(null);
  useLayoutEffect(() => {
    const element = dialog.current;
    if (!element) return;
    element.showModal();
    // The close button is no place to start: the dialog itself takes the focus instead.
    if (element.ownerDocument.activeElement === element.querySelector("header .tool")) element.focus({ preventScroll: true });
    return () => element.close();
  }, []);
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
