import { Fragment, type ReactNode, useEffect, useReducer, useRef } from "react";
import { ALIGNS, type Align, type Prefs } from "../client/prefs";
import { text } from "../client/language";
import { TEXT_STYLES, type TextStyle } from "../formatting/format_selection";
import { useEscapeToClose } from "../ui/WorkspacePage";
import { Icon } from "../ui/Icon";
import type { IconName } from "../ui/icons";
import { TypeSettingRow } from "./TypeSettingRow";
import { type ChangePrefs, set_type_value, use_defaults } from "./type_actions";
import { TYPE_SETTINGS, default_value, has_selection_bands, shown_value } from "./type_settings";
import { type TypesetEditor, editor_key } from "../library/typeset_editor";
import "./typesetting.css";
import { ALIGN_TEXTS, STYLE_LABELS, TYPESETTING_TEXTS } from "./typesetting_texts";

const ALIGN_ICONS: Record<Align, IconName> = { left: "alignLeft", center: "alignCenter", right: "alignRight", justify: "alignJustify" };

export interface TypesettingPanelProps {
  prefs: Prefs;
  change: ChangePrefs;
  close: () => void;
  editMode: boolean;
  hasDocument: boolean;
  editor: TypesetEditor | null;
  /** Applies a palette style to the open document. */
  format: (style: TextStyle) => void;
  /** A section hosted between the palette and the values, made anew for every editor (the cleanup controls). */
  section?: (editor: TypesetEditor | null) => ReactNode;
}

/** Redraws whenever the editor reports that its bands or its selection may have changed. */
function useTypeListener(editor: TypesetEditor | null): void {
  const [, redraw] = useReducer((count: number) => count + 1, 0);
  useEffect(() => {
    if (!editor) return;
    editor.typeListeners.add(redraw);
    redraw();
    return () => void editor.typeListeners.delete(redraw);
  }, [editor]);
}

function StylePalette({ en, disabled, format }: { en: boolean; disabled: boolean; format: (style: TextStyle) => void }) {
  return (
    <fieldset className="style-palette" disabled={disabled}>
      <legend>{text(TYPESETTING_TEXTS.styles, en)}</legend>
      {TEXT_STYLES.map((style) => (
        <button
          key={style}
          type="button"
          data-style={style}
          // Keep the focus, and so the selection, in the editor.
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => format(style)}
        >
          {text(STYLE_LABELS[style], en)}
        </button>
      ))}
    </fieldset>
  );
}

/** The side panel of the writing area: text styles, hosted sections, the typesetting values and alignment. */
export function TypesettingPanel({ prefs, change, close, editMode, hasDocument, editor, format, section }: TypesettingPanelProps) {
  useTypeListener(editor);
  const { en } = prefs;
  const panel = useRef<HTMLElement>(null);
  useEscapeToClose(close);
  useEffect(() => panel.current?.focus({ preventScroll: true }), []);

  const state = editor?.view.state ?? null;
  const main = state?.selection.main;
  const selected = main !== undefined && !main.empty;
  const set = (kind: Parameters<typeof set_type_value>[2], value: number) => set_type_value(editor, change, kind, value);
  const align = shown_value(state, "align", default_value(prefs, "align"));
  const title = text(TYPESETTING_TEXTS.title, en);
  return (
    <aside className="type-panel" id="type-inspector" aria-label={title} tabIndex={-1} ref={panel}>
      <header>
        <h2>{title}</h2>
        <button type="button" className="subtle-close" aria-label={text(TYPESETTING_TEXTS.close, en)} title={text(TYPESETTING_TEXTS.close, en)} onClick={close}>
          <Icon name="close" size={14} />
        </button>
      </header>
      <StylePalette en={en} disabled={!hasDocument} format={format} />
      {section && <Fragment key={editor_key(editor)}>{section(editor)}</Fragment>}
      <div className="type-scope" aria-live="polite">
        <span>{text(selected ? TYPESETTING_TEXTS.selected : TYPESETTING_TEXTS.page, en)}</span>
        {selected && state && has_selection_bands(state) && (
          <button type="button" onClick={() => use_defaults(editor)}>
            {text(TYPESETTING_TEXTS.useDefaults, en)}
          </button>
        )}
      </div>
      {TYPE_SETTINGS.map((setting) => {
        const shown = shown_value(state, setting.kind, default_value(prefs, setting.kind));
        return (
          <TypeSettingRow
            key={`${setting.kind}:${main?.from ?? 0}:${main?.to ?? 0}`}
            setting={setting}
            value={shown.value}
            mixed={shown.mixed}
            en={en}
            set={(value) => set(setting.kind, value)}
          />
        );
      })}
      <div className="type-align">
        <span>{text(TYPESETTING_TEXTS.alignment, en)}</span>
        <div className="align-options" role="group" aria-label={text(TYPESETTING_TEXTS.alignment, en)}>
          {ALIGNS.map((name, index) => {
            const label = text(ALIGN_TEXTS[name], en);
            return (
              <button
                key={name}
                type="button"
                data-align={name}
                title={label}
                aria-label={label}
                aria-pressed={!align.mixed && align.value === index}
                onClick={() => set("align", index)}
              >
                <Icon name={ALIGN_ICONS[name]} size={16} />
              </button>
            );
          })}
        </div>
      </div>
      {editMode && (
        <label className="type-switch">
          <span>{text(TYPESETTING_TEXTS.typewriter, en)}</span>
          <input type="checkbox" role="switch" checked={prefs.typewriter} onChange={(event) => change({ typewriter: event.currentTarget.checked })} />
        </label>
      )}
    </aside>
  );
}
