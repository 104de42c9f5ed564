import { describe, expect, it } from "vitest";
import { ERROR_CODES, type ErrorCode, has_code } from "./error_codes";

describe("has_code", () => {
  it.each<[string, ErrorCode, boolean]>([
    ["RECOVERY_REQUIRED", ERROR_CODES.RECOVERY_REQUIRED, true],
    ["TRASH_CHANGED: 条目已不在废纸篓", ERROR_CODES.TRASH_CHANGED, true],
    ["save failed: IDEA_CHANGED", ERROR_CODES.IDEA_CHANGED, true],
    ["TYPE_CONFLICT", ERROR_CODES.CONFLICT, true],
    ["conflict", ERROR_CODES.CONFLICT, false],
    ["CONFLIC", ERROR_CODES.CONFLICT, false],
    ["", ERROR_CODES.PREVIEW_CANCELLED, false],
    ["IDEA_CHANGED", ERROR_CODES.TRASH_CHANGED, false],
  ])("finds in %j the code %s: %s", (text, code, found) => {
    expect(has_code(text, code)).toBe(found);
  });
});
