import { text } from "../client/language";
import { WorkspacePage } from "../ui/WorkspacePage";
import "./settings.css";
import { GUIDE, SETTINGS_TEXTS, SHORTCUT_ROWS } from "./settings_texts";

export interface HelpPageProps {
  kind: "guide" | "keys";
  en: boolean;
  close: () => void;
}

/** The user guide or the keyboard-shortcut list. */
export function HelpPage({ kind, en, close }: HelpPageProps) {
  const title = text(kind === "guide" ? SETTINGS_TEXTS.guide : SETTINGS_TEXTS.keys, en);
  return (
    <WorkspacePage title={title} en={en} close={close}>
      {kind === "keys" ? (
        <div className="help-keys">
          {SHORTCUT_ROWS.map((row) => (
            <div className="setting" key={row.id}>
              <span>{text(row.label, en)}</span>
              <kbd>{row.keys}</kbd>
            </div>
          ))}
        </div>
      ) : (
        <div className="help-guide">
          {GUIDE.map((section) => (
            <section key={section.heading[0]}>
              <h2>{text(section.heading, en)}</h2>
              <p>{text(section.text, en)}</p>
            </section>
          ))}
        </div>
      )}
    </WorkspacePage>
  );
}
