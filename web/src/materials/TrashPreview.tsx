// A trashed file or folder, read-only, one page at a time. The offsets of the
// pages seen so far form a stack, so "previous" walks back exactly.
import { useEffect, useState } from "react";
import type { CallCommand } from "../client/commands";
import type { TrashPage } from "./records";
import { LOADING, pick } from "./texts";

export interface TrashPreviewProps {
  root: string;
  /** The trash key; the host builds a fresh preview for each. */
  entry: string;
  en: boolean;
  call: CallCommand;
}

type Shown = { page: TrashPage } | { failed: true } | null;

function PreviewText({ page, en }: { page: TrashPage; en: boolean }) {
  if (page.text === "") return <p className="trash-empty">{page.folder ? pick(["空文件夹", "Empty folder"], en) : pick(["空白文稿", "Empty manuscript"], en)}</p>;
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
  if (shown === null) body = <p>{pick(LOADING, en)}</p>;
  else if ("failed" in shown) body = <p className="trash-failed">{pick(["无法读取此项目。", "This item could not be read."], en)}</p>;
  else {
    const { page } = shown;
    body = (
      <>
        <p className="trash-caption">{page.folder ? pick(["文件夹内容", "Folder contents"], en) : pick(["只读预览", "Read-only preview"], en)}</p>
        <PreviewText page={page} en={en} />
        {(offsets.length > 1 || page.next !== null) && (
          <div className="trash-paging">
            <button type="button" disabled={offsets.length === 1} onClick={() => setOffsets(offsets.slice(0, -1))}>
              {pick(["上一页", "Previous page"], en)}
            </button>
            <span className="trash-page-number">{offsets.length}</span>
            <button type="button" disabled={page.next === null} onClick={() => page.next !== null && setOffsets([...offsets, page.next])}>
              {pick(["下一页", "Next page"], en)}
            </button>
          </div>
        )}
      </>
    );
  }
  return (
    <section className="trash-preview" aria-label={pick(["只读预览", "Read-only preview"], en)}>
      {body}
    </section>
  );
}
