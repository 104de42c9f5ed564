import { describe, expect, it } from "vitest";
import { changes_from_record, changes_record } from "./changes";

describe("changes records", () => {
  it("keeps the key order of the JSON text both ways and reads a missing hidden list as empty", () => {
    const text = '{"labels":{"z":"Z","a":"A"},"parents":{"note-2":"root","note-1":"z"},"order":{"root":["a","z"]},"added":{"note-2":"二","note-1":"一"}}';
    const read = changes_from_record(JSON.parse(text));
    expect([...read.parents.keys()]).toEqual(["note-2", "note-1"]);
    expect(read.hidden).toEqual([]);
    expect(JSON.stringify(changes_record(read))).toBe(text.replace(/}$/, ',"hidden":[]}'));
  });
});
