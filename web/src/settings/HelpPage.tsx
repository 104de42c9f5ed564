import { WorkspacePage } from "../ui/WorkspacePage";
import "./settings.css";
import { GUIDE, SHORTCUT_ROWS } from "./help_texts";

export interface HelpPageProps {
  kind: "guide" | "keys";
  en: boolean;
  close: () => void;
}

/** The user guide or the keyboard-shortcut list. */
export function HelpPage({ kind, en, close }: HelpPageProps) {
  const pick = (texts: [string, string]) => texts[en ? 1 : 0];
  const title = kind === "guide" ? pick(["使用说明", "User Guide"]) : pick(["常用快捷键", "Keyboard Shortcuts"]);
  return (
    <WorkspacePage title={title} en={en} close={close}>
      {kind === "keys" ? (
        <div className="help-keys">
          {SHORTCUT_ROWS.map((row) => (
            <div className="setting" key={row.id}>
              <span>{pick(row.label)}</span>
              <kbd>{row.keys}</kbd>
            </div>
          ))}
        </div>
      ) : (
        <div className="help-guide">
          {GUIDE.map((section) => (
            <section key={section.heading[0]}>
              <h2>{pick(section.heading)}</h2>
              <p>{pick(section.text)}</p>
            </section>
          ))}
        </div>
      )}
    </WorkspacePage>
  );
}
