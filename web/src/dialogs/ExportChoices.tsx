import { useState } from "react";
import type { Item } from "../client/records";

const FORMATS = [
  ["doc", "DOCX"],
  ["md", "MD"],
  ["txt", "TXT"],
  ["pdf", "PDF"],
] as const;

export interface ExportChoicesProps {
  doc: Item | null;
  dir: Item;
  en: boolean;
  run: (at: Item, format: string) => void;
  busy: boolean;
}

/** The export's scope and format; neither is remembered between openings. */
export function ExportChoices({ doc, dir, en, run, busy }: ExportChoicesProps) {
  const [scope, setScope] = useState<"doc" | "folder">(doc ? "doc" : "folder");
  const [format, setFormat] = useState("doc");
  return (
    <form
      className="export-choices"
      onSubmit={(event) => {
        event.preventDefault();
        run(scope === "doc" && doc ? doc : dir, format);
      }}
    >
      <label>
        {en ? "Scope" : "导出范围"}
        <select value={scope} onChange={(event) => setScope(event.target.value as "doc" | "folder")}>
          {doc && <option value="doc">{en ? "Current manuscript" : "当前文稿"}</option>}
          <option value="folder">{en ? "Current folder" : "当前文件夹"}</option>
        </select>
      </label>
      <label>
        {en ? "Format" : "文件格式"}
        <select value={format} onChange={(event) => setFormat(event.target.value)}>
          {FORMATS.map(([value, shown]) => (
            <option key={value} value={value}>
              {shown}
            </option>
          ))}
        </select>
      </label>
      <footer>
        <button type="submit" className="primary" disabled={busy}>
          {en ? "Export…" : "导出…"}
        </button>
      </footer>
    </form>
  );
}
