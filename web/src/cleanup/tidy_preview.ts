// One preview run of the cleanup section: the open text, or every document of
// the folder in tree order with the chapter number running on from one to the next.
import type { DocumentRead } from "../client/commands";
import type { Chapter, Item } from "../client/records";
import type { TidyRun } from "../tidy/tidy_run";
import { is_valid_start } from "../tidy/tidy_text";
import type { TidyMode, TidyResult } from "../tidy/tidy_types";
import type { TidyEditor } from "./tidy_editor";

export interface PreviewRequest {
  mode: TidyMode;
  start: number;
  /** Renumbering over the folder instead of the open text. */
  folder: boolean;
}

export interface PreviewDeps {
  editor: TidyEditor;
  run: Pick<TidyRun, "tidy">;
  members(): Item[];
  /** Reads a document from disk as the tidying sees it. */
  read(at: Item): Promise<DocumentRead>;
  /** False once a newer run has taken over. */
  current(): boolean;
}

export interface PreviewOutcome {
  result: TidyResult;
  /** The folder plan, every member included; null for the open text. */
  plan: Chapter[] | null;
  /** The rel of the member whose change the sample shows; empty for the open text. */
  sampleRel: string;
}

/** The start number of a preview, or null when the field holds no whole number from 1 to 9,999,999. */
export function start_number(mode: TidyMode, text: string): number | null {
  if (mode !== "renumber") return 1;
  const start = text.trim() === "" ? Number.NaN : Number(text);
  return is_valid_start(start) ? start : null;
}

export const change_count = (outcome: Pick<PreviewOutcome, "result" | "plan">): number =>
  outcome.plan ? outcome.plan.reduce((sum, chapter) => sum + chapter.edits.length, 0) : outcome.result.edits.length;

/** The outcome of the run, or null when it was superseded on the way; a failure rejects. */
export async function run_preview(request: PreviewRequest, deps: PreviewDeps): Promise<PreviewOutcome | null> {
  const { mode, start } = request;
  if (!request.folder) {
    const result = await deps.run.tidy({ source: deps.editor.view.state.doc.toString(), mode, start });
    return { result, plan: null, sampleRel: "" };
  }
  // Members are read from disk: what was typed must be there first.
  await deps.editor.flush();
  const members = deps.members();
  const reads = read_ahead(members, deps.read);
  const plan: Chapter[] = [];
  let sample: TidyResult["sample"] = null;
  let sampleRel = "";
  let number = start;
  for (const [index, at] of members.entries()) {
    if (!deps.current()) return null;
    const { revision, text } = await reads.take(index);
    if (!deps.current()) return null;
    const answer = await deps.run.tidy({ source: text, mode, start: number });
    number = answer.nextNumber;
    if (!sample && answer.sample) {
      sample = answer.sample;
      sampleRel = at.rel;
    }
    plan.push({ at, revision, edits: answer.edits.map(({ from, to, insert }) => ({ from, to, text: insert })) });
  }
  return { result: { edits: [], sample, nextNumber: number }, plan, sampleRel };
}

/** How many members are read ahead of the one being tidied, so that reading and tidying overlap. */
const READ_AHEAD = 8;

/** Reads the members in order, a few ahead of the one taken; each text is let go once taken. */
function read_ahead(members: Item[], read: (at: Item) => Promise<DocumentRead>) {
  const reads: (Promise<DocumentRead> | undefined)[] = [];
  return {
    take(index: number): Promise<DocumentRead> {
      while (reads.length < Math.min(members.length, index + READ_AHEAD)) {
        const next = read(members[reads.length]);
        // A run that stops early never takes the reads it started: their failures must not go unhandled.
        next.catch(() => undefined);
        reads.push(next);
      }
      const taken = reads[index] as Promise<DocumentRead>;
      reads[index] = undefined;
      return taken;
    },
  };
}
