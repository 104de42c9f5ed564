// A trashed file or folder, read-only, one page at a time. The offsets of the
// pages seen so far form a stack, so "previous" walks back exactly.
import type { TrashPage } from "../client/records";
import { useEffect, useState } from "react";
import type { CallCommand } from "../client/commands";
import { text } from "../client/language";
import { LOADING, MATERIALS_TEXTS } from "./materials_texts";

export interface TrashPreviewProps {
  root: string;
  /** The trash key; the host builds a fresh preview for each. */
  entry: string;
  en: boolean;
  call: CallCommand;
}

type Shown = { page: TrashPage } | { failed: true } | null;

function PreviewText({ page, en }: { page: TrashPage; en: boolean }) {
  if (page.text === "") return <p className="trash-empty">{page.folder ? text(MATERIALS_TEXTS.emptyFolder, en) : text(MATERIALS_TEXTS.emptyManuscript, en)}</p>;
  return (
    <pre className="trash-text" tabIndex={0}>
      {page.text}
    </pre>
  );
}

export function TrashPreview({ root, entry, en, call }: TrashPreviewProps) {
  const [offsets, setOffsets] = useState([0]);
  const [shown, setShown] = useState<Shown>(null);
  const offset = offsets[offsets.length - 1];

  useEffect(() => {
    let current = true;
    setShown(null);
    call("trash_preview", { root, key: entry, offset }).then(
      (page) => current && setShown({ page }),
      () => current && setShown({ failed: true }),
    );
    return () => {
      current = false;
    };
  }, [root, entry, offset, call]);

  let body;
  if (shown === null) body = <p>{text(LOADING, en)}</p>;
  else if ("failed" in shown) body = <p className="trash-failed">{text(MATERIALS_TEXTS.unreadable, en)}</p>;
  else {
    const { page } = shown;
    body = (
      <>
        <p className="trash-caption">{page.folder ? text(MATERIALS_TEXTS.folderContents, en) : text(MATERIALS_TEXTS.readOnly, en)}</p>
        <PreviewText page={page} en={en} />
        {(offsets.length > 1 || page.next !== null) && (
          <div className="trash-paging">
            <button type="button" disabled={offsets.length === 1} onClick={() => setOffsets(offsets.slice(0, -1))}>
              {text(MATERIALS_TEXTS.previousPage, en)}
            </button>
            <span className="trash-page-number">{offsets.length}</span>
            <button type="button" disabled={page.next === null} onClick={() => page.next !== null && setOffsets([...offsets, page.next])}>
              {text(MATERIALS_TEXTS.nextPage, en)}
            </button>
          </div>
        )}
      </>
    );
  }
  return (
    <section className="trash-preview" aria-label={text(MATERIALS_TEXTS.readOnly, en)}>
      {body}
    </section>
  );
}
