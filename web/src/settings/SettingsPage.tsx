import type { Prefs } from "../client/prefs";
import { WorkspacePage } from "../ui/WorkspacePage";
import { Icon } from "../ui/Icon";
import "./settings.css";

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
  label: [string, string];
  fields: Partial<Prefs>;
}

interface SegmentRow {
  label: [string, string];
  segments: [Segment, Segment];
}

// The language buttons read the same in both languages.
const SEGMENT_ROWS: readonly SegmentRow[] = [
  {
    label: ["外观", "Appearance"],
    segments: [
      { label: ["白天", "Day"], fields: { dark: false } },
      { label: ["深夜", "Night"], fields: { dark: true } },
    ],
  },
  {
    label: ["界面语言", "Interface language"],
    segments: [
      { label: ["中文", "中文"], fields: { en: false } },
      { label: ["English", "English"], fields: { en: true } },
    ],
  },
  {
    label: ["界面字号", "Interface text"],
    segments: [
      { label: ["标准", "Standard"], fields: { uiSize: "standard" } },
      { label: ["大号", "Large"], fields: { uiSize: "large" } },
    ],
  },
];

const matches = (prefs: Prefs, fields: Partial<Prefs>) => Object.entries(fields).every(([field, value]) => prefs[field] === value);

/** The library folder with Migrate…, the look and language of the interface, and a way to the typesetting panel. */
export function SettingsPage({ prefs, change, path, close, migrate, typeset }: SettingsPageProps) {
  const { en } = prefs;
  const pick = (texts: [string, string]) => texts[en ? 1 : 0];
  return (
    <WorkspacePage title={en ? "Settings" : "设置"} en={en} close={close}>
      <div className="general-settings">
        <section>
          <h2>{en ? "Manuscript library" : "文稿箱"}</h2>
          <div className="path-setting">
            <code title={path}>{path}</code>
            <button type="button" onClick={migrate}>
              {en ? "Migrate…" : "迁移…"}
            </button>
          </div>
        </section>
        <section>
          {SEGMENT_ROWS.map((row) => (
            <div className="general-row" key={row.label[0]}>
              <span>{pick(row.label)}</span>
              <div className="setting-segments" role="group" aria-label={pick(row.label)}>
                {row.segments.map((segment) => (
                  <button key={segment.label[0]} type="button" aria-pressed={matches(prefs, segment.fields)} onClick={() => change(segment.fields)}>
                    {pick(segment.label)}
                  </button>
                ))}
              </div>
            </div>
          ))}
          <div className="general-row">
            <span>{en ? "Writing view" : "写作视图"}</span>
            <button type="button" className="open-typeset" onClick={typeset}>
              {en ? "Typesetting" : "排版设置"}
              <Icon name="caret" size={12} />
            </button>
          </div>
        </section>
      </div>
    </WorkspacePage>
  );
}
