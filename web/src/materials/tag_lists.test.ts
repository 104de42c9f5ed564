import { describe, expect, it } from "vitest";
import { all_tags, filtered_documents, tagged_documents } from "./tag_lists";

describe("tag lists", () => {
  it("drops a document with its last tag removed, and its tag when nobody else carries it", () => {
    const documents = tagged_documents({ "b.md": ["伏笔", "Z"], "a.md": [], "c.md": ["伏笔"] });
    expect(documents.map((document) => document.rel)).toEqual(["b.md", "c.md"]);
    expect(all_tags(documents)).toEqual(["Z", "伏笔"]);
    expect(all_tags(tagged_documents({ "b.md": ["伏笔"], "c.md": ["伏笔"] }))).toEqual(["伏笔"]);
  });

  it("filters by a tag in use and shows every document for a vanished one", () => {
    const documents = tagged_documents({ "b.md": ["伏笔"], "c.md": ["人物"] });
    expect(filtered_documents(documents, "人物").map((document) => document.rel)).toEqual(["c.md"]);
    expect(filtered_documents(documents, "已删除的标签")).toEqual(documents);
    expect(filtered_documents(documents, "")).toEqual(documents);
  });
});
