// Every [Chinese, English] pair of the page's text tables, checked for the order
// a swapped or half-translated entry would break.
import { describe, expect, it } from "vitest";
import { error_banners, MANIFEST_NOTICE } from "../client/banners";

const CHINESE = /[\u3000-\u303f\u4e00-\u9fff\uff00-\uffef]/;

type Found = { where: string; zh: string; en: string };

function pairs_in(value: unknown, where: string, found: Found[]): Found[] {
  if (Array.isArray(value) && value.length === 2 && value.every((part) => typeof part === "string")) {
    found.push({ where, zh: value[0], en: value[1] });
  } else if (value !== null && typeof value === "object") {
    for (const [key, part] of Object.entries(value)) pairs_in(part, `${where}.${key}`, found);
  }
  return found;
}

const tables: Record<string, unknown> = {
  ...import.meta.glob("../**/*texts.ts", { eager: true }),
  banners: { error_banners, MANIFEST_NOTICE },
};
const pairs = Object.entries(tables).flatMap(([module, exports]) => pairs_in(exports, module, []));

describe("text tables", () => {
  it("are read from the features' texts modules", () => {
    expect(Object.keys(tables)).toEqual(expect.arrayContaining(["../search/search_texts.ts", "../materials/texts.ts", "../settings/help_texts.ts"]));
  });

  it("keep Chinese first and English second", () => {
    const wrong = pairs.filter(({ zh, en }) => en === "" || CHINESE.test(en) || (zh !== en && !CHINESE.test(zh)));
    expect(wrong).toEqual([]);
  });
});
