import type { Prefs } from "../client/prefs";
import { type TextPair, text } from "../client/language";
import { WorkspacePage } from "../ui/WorkspacePage";
import { Icon } from "../ui/Icon";
import "./settings.css";
import { SETTINGS_TEXTS } from "./settings_texts";

export interface SettingsPageProps {
  prefs: Prefs;
  change: (fields: Partial<Prefs>) => void;
  /** The library folder; empty before the first tree. */
  path: string;
  close: () => void;
  migrate: () => void;
  typeset: () => void;
}

interface Segment {
  label: TextPair;
  fields: Partial<Prefs>;
}

interface SegmentRow {
  label: TextPair;
  segments: [Segment, Segment];
}

const SEGMENT_ROWS: readonly SegmentRow[] = [
  {
    label: SETTINGS_TEXTS.appearance,
    segments: [
      { label: SETTINGS_TEXTS.day, fields: { dark: false } },
      { label: SETTINGS_TEXTS.night, fields: { dark: true } },
    ],
  },
  {
    label: SETTINGS_TEXTS.language,
    segments: [
      { label: SETTINGS_TEXTS.chinese, fields: { en: false } },
      { label: SETTINGS_TEXTS.english, fields: { en: true } },
    ],
  },
  {
    label: SETTINGS_TEXTS.textSize,
    segments: [
      { label: SETTINGS_TEXTS.standard, fields: { uiSize: "standard" } },
      { label: SETTINGS_TEXTS.large, fields: { uiSize: "large" } },
    ],
  },
];

const matches = (prefs: Prefs, fields: Partial<Prefs>) => Object.entries(fields).every(([field, value]) => prefs[field] === value);

/** The library folder with Migrate…, the look and language of the interface, and a way to the typesetting panel. */
export function SettingsPage({ prefs, change, path, close, migrate, typeset }: SettingsPageProps) {
  const { en } = prefs;
  return (
    <WorkspacePage title={text(SETTINGS_TEXTS.settings, en)} en={en} close={close}>
      <div className="general-settings">
        <section>
          <h2>{text(SETTINGS_TEXTS.library, en)}</h2>
          <div className="path-setting">
            <code title={path}>{path}</code>
            <button type="button" onClick={migrate}>
              {text(SETTINGS_TEXTS.migrate, en)}
            </button>
          </div>
        </section>
        <section>
          {SEGMENT_ROWS.map((row) => (
            <div className="general-row" key={row.label[0]}>
              <span>{text(row.label, en)}</span>
              <div className="setting-segments" role="group" aria-label={text(row.label, en)}>
                {row.segments.map((segment) => (
                  <button key={segment.label[0]} type="button" aria-pressed={matches(prefs, segment.fields)} onClick={() => change(segment.fields)}>
                    {text(segment.label, en)}
                  </button>
                ))}
              </div>
            </div>
          ))}
          <div className="general-row">
            <span>{text(SETTINGS_TEXTS.writingView, en)}</span>
            <button type="button" className="open-typeset" onClick={typeset}>
              {text(SETTINGS_TEXTS.typesetting, en)}
              <Icon name="caret" size={12} />
            </button>
          </div>
        </section>
      </div>
    </WorkspacePage>
  );
}
