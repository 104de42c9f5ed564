// How the open manuscript would be cut into chapter files, under the chosen way of recognising them.
import { useState } from "react";
import type { Metrics } from "../client/records";
import { text } from "../client/language";
import { WorkspacePage } from "../ui/WorkspacePage";
import { type SplitMode, plan_split } from "../outline/plan_split";
import { CHAPTERS_TEXTS } from "./chapters_texts";

export interface SplitPreviewProps {
  analysis: Metrics;
  en: boolean;
  apply: (mode: SplitMode) => void;
  close: () => void;
}

export function SplitPreview({ analysis, en, apply, close }: SplitPreviewProps) {
  const [mode, setMode] = useState<SplitMode>("novel");
  const parts = plan_split(analysis.headings, mode);
  const none = analysis.headings.length === 0;
  return (
    <WorkspacePage title={text(CHAPTERS_TEXTS.preview, en)} en={en} close={close}>
      <div className="split-page">
        <label className="setting-row">
          <span>{text(CHAPTERS_TEXTS.splitBy, en)}</span>
          <select value={mode} onChange={(event) => setMode(event.target.value as SplitMode)}>
            <option value="novel">{text(CHAPTERS_TEXTS.novel, en)}</option>
            <option value="levels">H1 / H2</option>
          </select>
        </label>
        <p className="split-note">{text(CHAPTERS_TEXTS.note, en)}</p>
        {none ? (
          <p className="split-hint">{text(CHAPTERS_TEXTS.hint, en)}</p>
        ) : (
          <ol className="split-parts">
            {parts.map((part, index) => (
              <li key={`${part.from}:${index}`}>
                <span className="split-number">{index + 1}</span>
                <span className="split-title">{part.title}</span>
              </li>
            ))}
          </ol>
        )}
        <button type="button" className="primary" disabled={none} onClick={() => apply(mode)}>
          {text(CHAPTERS_TEXTS.create, en)}
        </button>
      </div>
    </WorkspacePage>
  );
}
