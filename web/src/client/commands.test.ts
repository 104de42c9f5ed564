import { describe, expect, it } from "vitest";
import { FakeCommands } from "../testing/fake_commands";
import { type CallCommand, read_document_bytes } from "./commands";

const REVISION = "ab".repeat(32);
const AT = { root: "m", rel: "a" };
const bytes = (...parts: (string | number[])[]) =>
  Uint8Array.from(parts.flatMap((part) => (typeof part === "string" ? [...new TextEncoder().encode(part)] : part)));
const answering = (answer: unknown) => new FakeCommands().on("read_document", () => answer).call;

describe("read_document_bytes", () => {
  it("splits the revision from the text and reads line ends as \\n", async () => {
    const read = await read_document_bytes({ root: "managed", rel: "a.md" }, "read_document", answering(bytes(REVISION, "一\r\n二\r三\n")));
    expect(read).toEqual({ revision: REVISION, text: "一\n二\n三\n" });
  });

  it("reads exactly 64 bytes as an empty text", async () => {
    expect(await read_document_bytes(AT, "read_document", answering(bytes(REVISION)))).toEqual({ revision: REVISION, text: "" });
  });

  it("names the command it was asked for", async () => {
    const commands = new FakeCommands().on("tidy_read", () => bytes(REVISION));
    await read_document_bytes(AT, "tidy_read", commands.call);
    expect(commands.calls.map(({ name, args }) => [name, args])).toEqual([["tidy_read", { at: AT }]]);
  });

  it("refuses a short answer, a JSON answer and bytes that are not UTF-8", async () => {
    await expect(read_document_bytes(AT, "read_document", answering(bytes("abc")))).rejects.toThrow("INVALID_DOCUMENT");
    await expect(read_document_bytes(AT, "read_document", answering(REVISION))).rejects.toThrow("INVALID_DOCUMENT");
    await expect(read_document_bytes(AT, "read_document", answering(bytes(REVISION, [0x61, 0xff])))).rejects.toThrow();
  });

  it("passes a command's error text on unchanged", async () => {
    const failing = new FakeCommands().fail("read_document", "ACCESS").call;
    await expect(read_document_bytes(AT, "read_document", failing)).rejects.toThrow(/^ACCESS$/);
  });
});

describe("CallCommand", () => {
  // Checked when the page's types are compiled: a call outside the command table does not build.
  it("takes only the table's names, arguments and answers", async () => {
    const call: CallCommand = new FakeCommands().on("workspace", () => ({ roots: [] })).call;
    const typed_only = () => {
      // @ts-expect-error not a command
      void call("read_documents", { at: AT });
      // @ts-expect-error trash_preview names the entry and the offset too
      void call("trash_preview", { root: "m" });
      // @ts-expect-error mutate takes one of the change records
      void call("mutate", { op: { kind: "erase", at: AT } });
    };
    void typed_only;
    const tree = await call("workspace", {});
    expect(tree.roots).toEqual([]);
  });
});
