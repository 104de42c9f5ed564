import { describe, expect, it } from "vitest";
import { banner_text } from "./client_texts";

describe("banner_text", () => {
  it.each([
    ["CONFLICT", false, "磁盘上的原稿已发生变化。当前修改仍保留在编辑区。"],
    ["CONFLICT", true, "The manuscript changed on disk. Your edits are still in the editor."],
    [" CONFLICT", false, " CONFLICT"],
    ["conflict", true, "conflict"],
    ["TRASH_CHANGED", false, "TRASH_CHANGED"],
    ["MOVE_COPY_RETAINED a/b.md · Permission denied", false, "MOVE_COPY_RETAINED a/b.md · Permission denied"],
    ["constructor", false, "constructor"],
    ["请选择普通文稿文件", true, "请选择普通文稿文件"],
  ])("shows %j (English %s) as %j", (failure, en, shown) => {
    expect(banner_text(failure, en)).toBe(shown);
  });
});
