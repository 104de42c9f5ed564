// How the open manuscript would be cut into chapter files, under the chosen way of recognising them.
import { useState } from "react";
import type { Metrics } from "../client/records";
import { WorkspacePage } from "../ui/WorkspacePage";
import { type SplitMode, plan_split } from "../outline/plan_split";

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
    <WorkspacePage title={en ? "Preview Chapter Split" : "预览拆章"} en={en} close={close}>
      <div className="split-page">
        <label className="setting-row">
          <span>{en ? "Split by" : "识别方式"}</span>
          <select value={mode} onChange={(event) => setMode(event.target.value as SplitMode)}>
            <option value="novel">{en ? "Novel headings" : "小说卷章标题"}</option>
            <option value="levels">H1 / H2</option>
          </select>
        </label>
        <p className="split-note">{en ? "A new project will be created in the selected folder. The source stays intact." : "将在所选文件夹创建新作品，整稿保留。"}</p>
        {none ? (
          <p className="split-hint">{en ? "Add level-one or level-two headings first." : "请先添加一级或二级标题。"}</p>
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
          {en ? "Create chapters" : "生成分章作品"}
        </button>
      </div>
    </WorkspacePage>
  );
}
