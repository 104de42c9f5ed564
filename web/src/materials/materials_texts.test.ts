import { describe, expect, it } from "vitest";
import { STALE_IDEA } from "./materials_model";
import { error_message } from "./materials_texts";

describe("the page's alert", () => {
  it.each([
    ["mutate failed: TRASH_CHANGED", false, "废纸篓已发生变化，请核对列表后再操作。"],
    ["IDEA_CHANGED", true, "This idea changed. Review its contents."],
    [STALE_IDEA, false, "这条灵感已变化。可以将当前文字另存为新灵感。"],
    ["ACCESS", false, "目录授权已失效，请重新添加该文件夹。"],
    ["MANIFEST_FULL", true, "This folder's ideas, tags and formatting records are full (over 8 MiB); nothing was changed. Remove some of this folder's ideas or tags, then try again."],
    ["ACCESS denied", false, "ACCESS denied"],
    ["<b>&amp;</b>", false, "<b>&amp;</b>"],
  ])("%s", (error, en, shown) => {
    expect(error_message(error, en)).toBe(shown);
  });
});
