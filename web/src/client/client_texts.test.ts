import { describe, expect, it } from "vitest";
import { banner_text, manifest_notice } from "./client_texts";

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

describe("manifest_notice", () => {
  it.each([
    ["MANIFEST_FULL", false, "此文件夹的记录已满（超过 8 MiB）：暂不能添加灵感、标签或排版，删除、移动和还原仍可进行。请删除部分灵感或标签。"],
    ["MANIFEST_FULL", true, "This folder's records are full (over 8 MiB): ideas, tags and formatting cannot be added, while deleting, moving and restoring still work. Remove some ideas or tags."],
    ["File too large (os error 27)", true, "The manifest could not be read; showing folders from disk. Check manifest.json."],
    ["MANIFEST_INVALID", false, "目录清单无法读取，现按磁盘目录展示。请核对 manifest.json。"],
  ])("shows the warning %j (English %s) as %j", (warning, en, shown) => {
    expect(manifest_notice(warning, en)).toBe(shown);
  });
});
