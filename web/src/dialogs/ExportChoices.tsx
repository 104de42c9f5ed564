import { useState } from "react";
import type { Item } from "../client/records";
import { text } from "../client/language";
import { DIALOGS_TEXTS } from "./dialogs_texts";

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
        {text(DIALOGS_TEXTS.scope, en)}
        <select value={scope} onChange={(event) => setScope(event.target.value as "doc" | "folder")}>
          {doc && <option value="doc">{text(DIALOGS_TEXTS.manuscript, en)}</option>}
          <option value="folder">{text(DIALOGS_TEXTS.folder, en)}</option>
        </select>
      </label>
      <label>
        {text(DIALOGS_TEXTS.format, en)}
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
          {text(DIALOGS_TEXTS.export, en)}
        </button>
      </footer>
    </form>
  );
}
