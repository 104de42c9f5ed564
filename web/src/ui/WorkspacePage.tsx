import { type ReactNode, useEffect, useRef } from "react";
import { BACK_TO_MANUSCRIPT } from "../client/client_texts";
import { text } from "../client/language";
import { Icon } from "./Icon";

/** Escape belongs to the page unless composing, already taken, or a dialog or an inline name form is open. */
export function page_takes_escape(event: KeyboardEvent, document: Document): boolean {
  if (event.key !== "Escape" || event.isComposing || event.defaultPrevented) return false;
  return document.querySelector("dialog[open], .inline-name") === null;
}

export interface WorkspacePageProps {
  title: string;
  en: boolean;
  close: () => void;
  wide?: boolean;
  children: ReactNode;
}

/** While the caller is shown, Escape anywhere in the window runs `close` (see `page_takes_escape`). */
export function useEscapeToClose(close: () => void): void {
  const latest_close = useRef(close);
  latest_close.current = close;
  useEffect(() => {
    const on_key = (event: KeyboardEvent) => {
      if (page_takes_escape(event, document)) latest_close.current();
    };
    window.addEventListener("keydown", on_key);
    return () => window.removeEventListener("keydown", on_key);
  }, []);
}

/** The frame of every full-size page in the writing area: its heading, a way back, its content. */
export function WorkspacePage({ title, en, close, wide = false, children }: WorkspacePageProps) {
  const heading = useRef<HTMLHeadingElement>(null);
  useEscapeToClose(close);
  useEffect(() => heading.current?.focus({ preventScroll: true }), []);
  return (
    <section className={wide ? "workspace-page sheet atlas-sheet" : "workspace-page sheet"} aria-label={title}>
      <header>
        <h1 ref={heading} tabIndex={-1}>
          {title}
        </h1>
        <button type="button" className="page-back" onClick={close}>
          <Icon name="caret" size={14} />
          {text(BACK_TO_MANUSCRIPT, en)}
        </button>
      </header>
      {children}
    </section>
  );
}
