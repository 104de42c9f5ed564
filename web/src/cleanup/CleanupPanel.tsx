import { useEffect, useState, useSyncExternalStore } from "react";
import { type CallCommand, call_command } from "../client/commands";
import { text } from "../client/language";
import { type TidyWorker, start_tidy_worker } from "../tidy/tidy_run";
import { CleanupModel, type Scope } from "./cleanup_model";
import { CLEANUP_TEXTS as T, TIDY_MODES, count_text, error_text, line_text } from "./cleanup_texts";
import type { ApplyTidy, FolderTidy, TidyEditor } from "./tidy_editor";
import { change_count } from "./tidy_preview";
import "./cleanup.css";

export interface CleanupPanelProps {
  en: boolean;
  session: TidyEditor | null;
  apply: ApplyTidy;
  folder: FolderTidy;
  /** The command client and the worker's start; tests replace them. */
  call?: CallCommand;
  start_worker?: () => TidyWorker;
}

/** The cleanup section of the typesetting panel; its host makes a fresh one for every open document. */
export function CleanupPanel({ en, session, apply, folder, call = call_command, start_worker = start_tidy_worker }: CleanupPanelProps) {
  const [model] = useState(() => new CleanupModel({ apply, folder, call, start_worker }));
  useSyncExternalStore(model.subscribe, () => model.version);
  useEffect(() => model.connect(en, session), [model, en, session]);
  useEffect(() => () => model.dispose(), [model]);
  const { mode, applying } = model.state;
  return (
    <fieldset className="cleanup-panel" disabled={!session || applying}>
      <legend>{text(T.title, en)}</legend>
      <div className="tidy-modes">
        {TIDY_MODES.map(({ mode: each, label }) => (
          <button key={each} type="button" data-mode={each} aria-pressed={mode === each} onClick={() => model.choose(each)}>
            {text(label, en)}
          </button>
        ))}
      </div>
      {mode && <TidyPreview model={model} en={en} />}
    </fieldset>
  );
}

function TidyPreview({ model, en }: { model: CleanupModel; en: boolean }) {
  const { mode, scope, startText, error, result, plan } = model.state;
  const count = result ? change_count({ result, plan }) : 0;
  return (
    <div className="tidy-preview">
      {mode === "renumber" ? (
        <label className="tidy-field">
          <span>{text(T.scope, en)}</span>
          <select value={scope} onChange={(event) => model.set_scope(event.currentTarget.value as Scope)}>
            <option value="doc">{text(T.doc, en)}</option>
            <option value="folder">{text(T.folder, en)}</option>
          </select>
        </label>
      ) : (
        <span className="tidy-scope">{text(T.doc, en)}</span>
      )}
      {model.folderRenumber && <p className="tidy-note">{text(T.folderNote, en)}</p>}
      {mode === "renumber" && (
        <label className="tidy-field">
          <span>{text(T.start, en)}</span>
          <input type="number" min={1} max={9999999} value={startText} onChange={(event) => model.set_start(event.currentTarget.value)} />
        </label>
      )}
      <p className="tidy-status" aria-live="polite">
        {error ? error_text(error, en) : result ? (count !== 0 ? count_text(count, en) : text(T.none, en)) : text(T.running, en)}
      </p>
      {result?.sample && (
        <p className="tidy-sample">
          {model.folderRenumber && `${model.state.sampleRel} · `}
          {line_text(result.sample.line, en)}
          {" · "}
          {mode === "blank" ? (
            text(T.blankSample, en)
          ) : (
            <>
              <del>{result.sample.before}</del>
              {" → "}
              <ins>{result.sample.after}</ins>
            </>
          )}
        </p>
      )}
      <div className="tidy-footer">
        <button type="button" onClick={model.cancel}>
          {text(T.cancel, en)}
        </button>
        {error ? (
          <button type="button" className="primary" onClick={model.refresh}>
            {text(T.refresh, en)}
          </button>
        ) : (
          <button type="button" className="primary" disabled={!result || count === 0} onClick={() => void model.apply()}>
            {text(T.apply, en)}
          </button>
        )}
      </div>
    </div>
  );
}
