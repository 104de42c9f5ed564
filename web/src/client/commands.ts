// The one way the page reaches the native commands.
import { invoke } from "../shell/bridge";
import { ERROR_CODES } from "./error_codes";
import type { CommandAnswer, CommandArgs, CommandName } from "./command_table";
import type { Item } from "./records";

export type CallCommand = <Name extends CommandName>(name: Name, args: CommandArgs<Name>) => Promise<CommandAnswer<Name>>;

/** Calls a native command; its failure is the command's error text, unchanged. */
export function call_command<Name extends CommandName>(name: Name, args: CommandArgs<Name>): Promise<CommandAnswer<Name>> {
  // The one place an answer is taken as the table's shape: the native side
  // answers each command with the record the table names.
  return invoke(name, args) as Promise<CommandAnswer<Name>>;
}

/** The text of any failure: a command's error text, or the message of a failure raised in the page. */
export function failure_text(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  return typeof failure === "string" ? failure : String(failure);
}

export interface DocumentRead {
  revision: string;
  text: string;
}

const REVISION_BYTES = 64;

/** Positions everywhere count UTF-16 units of the text read with "\n" line ends only. */
export function normalise_line_ends(text: string): string {
  return text.replace(/\r\n?/g, "\n");
}

export function decode_document(bytes: Uint8Array): DocumentRead {
  if (bytes.length < REVISION_BYTES) throw new Error(ERROR_CODES.INVALID_DOCUMENT);
  const strict = new TextDecoder("utf-8", { fatal: true });
  const revision = strict.decode(bytes.subarray(0, REVISION_BYTES));
  const text = normalise_line_ends(strict.decode(bytes.subarray(REVISION_BYTES)));
  return { revision, text };
}

export async function read_document_bytes(
  at: Item,
  command: "read_document" | "tidy_read" = "read_document",
  call: CallCommand = call_command,
): Promise<DocumentRead> {
  const answer = await call(command, { at });
  if (!(answer instanceof Uint8Array)) throw new Error(ERROR_CODES.INVALID_DOCUMENT);
  return decode_document(answer);
}
