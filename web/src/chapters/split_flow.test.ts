import { describe, expect, it } from "vitest";
import type { Heading } from "../client/records";
import { library_tree, outcome_of, settled } from "../testing/controller_fixture";
import { started } from "../testing/root_fixture";
import { split_open_document } from "./split_flow";

const SAVED = "s".repeat(64);
const heading = (from: number, level: number, title: string): Heading => ({ from, line: 1, level, title });

/** An open letter whose editor saves as revision SAVED and whose analysis answers after a keystroke was tried. */
async function splitting() {
  const h = await started();
  const editor = h.editors[0];
  const seen: string[] = [];
  editor.flush = async () => {
    editor.log.push(["flush"]);
    if (editor.flush_failure) throw new Error(editor.flush_failure);
    editor.revision = SAVED;
  };
  editor.analysis = async () => {
    // A key pressed now reaches a frozen editor only as a refusal.
    seen.push(editor.frozen ? "key refused" : "key typed");
    editor.log.push(["analysis"]);
    return { words: 0, characters: 0, lines: 3, headings: [heading(0, 1, "第一卷 风起"), heading(9, 2, "第一章")] };
  };
  h.controller.setDirectory({ root: "managed", rel: "卷一" });
  return { h, editor, seen };
}

describe("chapter split", () => {
  it("sends the saved revision with the cuts of that text, frozen until the store answered, and opens the new folder", async () => {
    const { h, editor, seen } = await splitting();
    const split_tree = library_tree("写给用户的一封信.md", "卷一/", "卷一/信-分章/");
    const before = editor.log.length;
    h.commands.hold("mutate");
    const done = split_open_document(h.controller, h.commands.call, "novel");
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(editor.frozen).toBe(true);
    h.commands.release("mutate", () => outcome_of({ root: "managed", rel: "卷一/信-分章" }, split_tree));
    await done;
    expect(seen).toEqual(["key refused"]);
    expect(editor.log.slice(before)).toEqual([["flush"], ["freeze", true], ["flush"], ["analysis"], ["freeze", false]]);
    expect(h.commands.named("mutate").at(-1)?.op).toEqual({
      kind: "split",
      at: editor.at,
      dir: { root: "managed", rel: "卷一" },
      revision: SAVED,
      parts: [
        { from: 0, title: "第一卷 风起", volume: "第一卷 风起", group: 1 },
        { from: 9, title: "第一章", volume: "第一卷 风起", group: 1 },
      ],
    });
    expect(h.controller.dir).toEqual({ root: "managed", rel: "卷一/信-分章" });
  });

  it.each([
    ["the store's refusal", () => undefined, "拆分计划已失效，请重新预览"],
    ["a failed analysis", (editor: { analysis: () => Promise<never> }) => (editor.analysis = () => Promise.reject(new Error("统计失败"))), "统计失败"],
  ])("unfreezes the editor after %s and reports it", async (_, spoil, text) => {
    const { h, editor } = await splitting();
    h.commands.fail("mutate", "拆分计划已失效，请重新预览");
    spoil(editor as never);
    await split_open_document(h.controller, h.commands.call, "levels");
    await settled(h.controller);
    expect([editor.frozen, h.controller.error]).toEqual([false, text]);
  });
});
