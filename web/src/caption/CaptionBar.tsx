// The caption bar of the undecorated window: the four menus (and the brand)
// that pop up the native submenus under their buttons, the drag region, and
// the window buttons. Gone in full screen.
import { type KeyboardEvent as ReactKeyboardEvent, type RefObject, useEffect, useRef, useState } from "react";
import { type CallCommand, call_command, failure_text } from "../client/commands";
import { text } from "../client/language";
import { DRAG_REGION_ATTRIBUTE, type WindowOperation, listen, window_operation } from "../shell/bridge";
import { CAPTION_TEXTS, MENU_TEXTS } from "./caption_texts";

const caption_menus: readonly (keyof typeof MENU_TEXTS)[] = ["brand", "file", "edit", "view", "help"];

export interface CaptionDeps {
  call: CallCommand;
  window_operation: (operation: WindowOperation) => Promise<unknown>;
  listen: (name: string, handler: () => void) => () => void;
}

const page_deps: CaptionDeps = { call: call_command, window_operation, listen };

/** F10 alone, outside an input-method composition. */
function is_plain_f10(event: KeyboardEvent): boolean {
  return event.key === "F10" && !event.shiftKey && !event.altKey && !event.ctrlKey && !event.metaKey && !event.isComposing;
}

/** The maximized and full-screen state, asked again after every resize; only the latest answers count. */
function useWindowState(deps: CaptionDeps) {
  const [state, setState] = useState({ maximized: false, fullscreen: false });
  useEffect(() => {
    let latest = 0;
    const ask = () => {
      const question = ++latest;
      Promise.all([deps.window_operation("is_maximized"), deps.window_operation("is_fullscreen")]).then(
        ([maximized, fullscreen]) => {
          if (question === latest) setState({ maximized: maximized === true, fullscreen: fullscreen === true });
        },
        () => undefined,
      );
    };
    ask();
    const stop = deps.listen("window:resized", ask);
    return () => {
      latest = -1;
      stop();
    };
  }, [deps]);
  return state;
}

const WINDOW_ICONS = {
  minimize: "M1 8.5h10",
  maximize: "M1.5 1.5h9v9h-9z",
  restore: "M3.5 3.5v-2h7v7h-2 M1.5 3.5h7v7h-7z",
  close: "m1.5 1.5 9 9m0-9-9 9",
};

function WindowButton({ label, path, className, action }: { label: string; path: string; className?: string; action: () => void }) {
  return (
    // Like a system caption's buttons they leave the focus where it is, so keys still on their way reach the text.
    <button type="button" className={className} title={label} aria-label={label} onMouseDown={(event) => event.preventDefault()} onClick={action}>
      <svg width="12" height="12" viewBox="0 0 12 12" fill="none" stroke="currentColor" strokeWidth="1" aria-hidden="true">
        <path d={path} />
      </svg>
    </button>
  );
}

interface BarFocus {
  bar: RefObject<HTMLDivElement | null>;
  buttons: RefObject<(HTMLButtonElement | null)[]>;
  /** Whether the focus is on one of the bar's buttons. */
  inside_bar: () => boolean;
  /** Puts the focus back where it was before the bar took it, or nowhere. */
  return_focus: () => void;
}

/** F10 moves the focus to the first menu and, pressed again, back where it came from. */
function useBarFocus(fullscreen: boolean): BarFocus & { returnTarget: RefObject<Element | null> } {
  const bar = useRef<HTMLDivElement>(null);
  const buttons = useRef<(HTMLButtonElement | null)[]>([]);
  const returnTarget = useRef<Element | null>(null);

  const inside_bar = () => !!bar.current && bar.current.contains(bar.current.ownerDocument.activeElement);
  const return_focus = () => {
    const target = returnTarget.current;
    const document = bar.current?.ownerDocument;
    if (target instanceof HTMLElement && target.isConnected && target !== document?.body) target.focus({ preventScroll: true });
    else if (document?.activeElement instanceof HTMLElement) document.activeElement.blur();
  };

  useEffect(() => {
    if (fullscreen) return;
    const on_key = (event: KeyboardEvent) => {
      if (!is_plain_f10(event)) return;
      event.preventDefault();
      if (inside_bar()) return return_focus();
      returnTarget.current = bar.current?.ownerDocument.activeElement ?? null;
      buttons.current[0]?.focus();
    };
    window.addEventListener("keydown", on_key);
    return () => window.removeEventListener("keydown", on_key);
  }, [fullscreen]);

  return { bar, buttons, returnTarget, inside_bar, return_focus };
}

/** The menu buttons: a click or Down pops up the native submenu under the button; Left and Right walk the bar. */
function CaptionMenus({ en, focus, call, fail }: { en: boolean; focus: BarFocus; call: CallCommand; fail: (failure: unknown) => void }) {
  const { buttons, inside_bar, return_focus } = focus;
  const [open, setOpen] = useState<string | null>(null);

  const open_menu = async (index: number) => {
    const button = buttons.current[index];
    if (!button) return;
    const { left, bottom } = button.getBoundingClientRect();
    if (inside_bar()) return_focus();
    const id = caption_menus[index];
    setOpen(id);
    try {
      await call("titlebar_menu", { id, x: left, y: bottom });
    } catch (failure) {
      fail(failure);
    } finally {
      setOpen(null);
    }
  };
  const on_menu_key = (event: ReactKeyboardEvent, index: number) => {
    const count = caption_menus.length;
    if (event.key === "ArrowLeft") buttons.current[(index + count - 1) % count]?.focus();
    else if (event.key === "ArrowRight") buttons.current[(index + 1) % count]?.focus();
    else if (event.key === "ArrowDown") void open_menu(index);
    else if (event.key === "Escape") return_focus();
    else return;
    event.preventDefault();
  };

  return (
    <div className="win-caption-menus" role="menubar" aria-label={text(CAPTION_TEXTS.menubar, en)}>
      {caption_menus.map((id, index) => (
        <button
          key={id}
          ref={(element) => {
            buttons.current[index] = element;
          }}
          type="button"
          role="menuitem"
          aria-haspopup="menu"
          aria-expanded={open === id}
          className={id === "brand" ? "win-caption-menu brand" : "win-caption-menu"}
          data-menu={id}
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => void open_menu(index)}
          onKeyDown={(event) => on_menu_key(event, index)}
        >
          {id === "brand" && <img src="/portrait.png" alt="" draggable={false} />}
          {text(MENU_TEXTS[id], en)}
        </button>
      ))}
    </div>
  );
}

function WindowControls({ en, maximized, deps, fail }: { en: boolean; maximized: boolean; deps: CaptionDeps; fail: (failure: unknown) => void }) {
  const act = (action: string) => deps.call("window_action", { action }).catch(fail);
  return (
    <div className="win-caption-controls">
      <WindowButton label={text(CAPTION_TEXTS.minimize, en)} path={WINDOW_ICONS.minimize} action={() => void act("minimize")} />
      <WindowButton
        label={text(maximized ? CAPTION_TEXTS.restore : CAPTION_TEXTS.maximize, en)}
        path={maximized ? WINDOW_ICONS.restore : WINDOW_ICONS.maximize}
        action={() => void act("fit")}
      />
      <WindowButton
        label={text(CAPTION_TEXTS.close, en)}
        path={WINDOW_ICONS.close}
        className="win-caption-close"
        action={() => void deps.window_operation("request_close").catch(fail)}
      />
    </div>
  );
}

export function CaptionBar({ en, onError, deps = page_deps }: { en: boolean; onError: (text: string) => void; deps?: CaptionDeps }) {
  const { maximized, fullscreen } = useWindowState(deps);
  const focus = useBarFocus(fullscreen);
  const fail = (failure: unknown) => onError(failure_text(failure));

  if (fullscreen) return null;
  return (
    <div
      className="win-caption"
      ref={focus.bar}
      onFocus={(event) => {
        const from = event.relatedTarget;
        if (from instanceof Element && !event.currentTarget.contains(from)) focus.returnTarget.current = from;
      }}
    >
      <CaptionMenus en={en} focus={focus} call={deps.call} fail={fail} />
      <div className="win-caption-drag" {...{ [DRAG_REGION_ATTRIBUTE]: "" }} />
      <WindowControls en={en} maximized={maximized} deps={deps} fail={fail} />
    </div>
  );
}
