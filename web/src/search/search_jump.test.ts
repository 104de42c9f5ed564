import { describe, expect, it } from "vitest";
import { started } from "../testing/root_fixture";
import { open_hit } from "./search_actions";

const OTHER = { root: "managed", rel: "卷一/第一章.md" };

describe("jumping to a search hit", () => {
  it("opens the document without focus and lands only where the query still stands", async () => {
    const h = await started();
    h.views.add("notes");
    h.root.open_page("notes");
    // The fake editor's text is "未保存的正文".
    expect(await open_hit(h.controller, { item: OTHER, at: 3, excerpt: "" }, "的正", h.root)).toBe(true);
    const editor = h.editors[h.editors.length - 1];
    expect(editor.at).toEqual(OTHER);
    expect(editor.log).not.toContainEqual(["focus"]);
    expect(editor.log.at(-1)).toEqual(["mark", "的正"]);
    expect(h.root.state.materials).toBeNull();
    h.run_frames();
    expect(editor.log.slice(-2)).toEqual([["measure"], ["jump", 3]]);

    expect(await open_hit(h.controller, { item: OTHER, at: 2, excerpt: "" }, "的正", h.root)).toBe(false);
    expect(await open_hit(h.controller, { item: OTHER, at: 5, excerpt: "" }, "文字", h.root)).toBe(false);
    h.run_frames();
    expect(editor.log.filter(([step]) => step === "jump")).toHaveLength(1);
  });

  it("passes a failed opening on, and the banner shows it too", async () => {
    const h = await started();
    h.commands.on("read_document", () => {
      throw new Error("请选择普通文稿文件");
    });
    await expect(open_hit(h.controller, { item: OTHER, at: 0, excerpt: "" }, "x", h.root)).rejects.toThrow("请选择普通文稿文件");
    expect(h.controller.error).toBe("请选择普通文稿文件");
  });
});
