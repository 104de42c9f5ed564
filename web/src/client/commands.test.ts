import { describe, expect, it } from "vitest";
import { read_document_bytes } from "./commands";

const REVISION = "ab".repeat(32);
const bytes = (...parts: (string | number[])[]) =>
  Uint8Array.from(parts.flatMap((part) => (typeof part === "string" ? [...new TextEncoder().encode(part)] : part)));
const answering = (answer: unknown) => async () => answer;

describe("read_document_bytes", () => {
  it("splits the revision from the text and reads line ends as \\n", async () => {
    const read = await read_document_bytes({ root: "managed", rel: "a.md" }, "read_document", answering(bytes(REVISION, "一\r\n二\r三\n")));
    expect(read).toEqual({ revision: REVISION, text: "一\n二\n三\n" });
  });

  it("reads exactly 64 bytes as an empty text", async () => {
    expect(await read_document_bytes({ root: "m", rel: "a" }, "read_document", answering(bytes(REVISION)))).toEqual({ revision: REVISION, text: "" });
  });

  it("names the command it was asked for", async () => {
    const calls: unknown[] = [];
    await read_document_bytes({ root: "m", rel: "a" }, "tidy_read", async (name, args) => {
      calls.push([name, args]);
      return bytes(REVISION);
    });
    expect(calls).toEqual([["tidy_read", { at: { root: "m", rel: "a" } }]]);
  });

  it("refuses a short answer and bytes that are not UTF-8", async () => {
    await expect(read_document_bytes({ root: "m", rel: "a" }, "read_document", answering(bytes("abc")))).rejects.toThrow("INVALID_DOCUMENT");
    await expect(read_document_bytes({ root: "m", rel: "a" }, "read_document", answering(bytes(REVISION, [0x61, 0xff])))).rejects.toThrow();
  });

  it("passes a command's error text on unchanged", async () => {
    const failing = async () => {
      throw new Error("ACCESS");
    };
    await expect(read_document_bytes({ root: "m", rel: "a" }, "read_document", failing)).rejects.toThrow(/^ACCESS$/);
  });
});
