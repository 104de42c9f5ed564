import { describe, expect, it } from "vitest";
import { is_chapter_title, is_volume_title } from "../analysis/chapter_patterns";
import heading_cases from "../analysis/heading_cases.json";
import { entry, shape } from "../testing/outline_fixtures";
import { book_tree, document_outline } from "./book_tree";
import { node_id } from "./node_id";
import { flatten_tree } from "./outline_node";

describe("volume and chapter titles", () => {
  // Every heading of the cases the statistics worker and the native outline
  // share, with how the tree files its title.
  const titles = heading_cases.flatMap(({ headings }) => headings.map((heading) => [heading.title, "kind" in heading ? heading.kind : "other"]));
  it.each(titles)("files %j as %s", (title, kind) => {
    expect(is_volume_title(title) ? "volume" : is_chapter_title(title) ? "chapter" : "other").toBe(kind);
  });
});

describe("document_outline", () => {
  it.each([
    ["a volume holds its chapters, a scene its chapter", [["第一卷", 1], ["第一章", 2], ["场景", 2], ["第二章", 2]], "书名(第一卷(第一章(场景),第二章))"],
    ["a level-two chapter goes below the level-one heading", [["序", 1], ["第一章", 2]], "书名(序(第一章))"],
    ["a level-one chapter goes to the file", [["序", 1], ["第一章", 1], ["场景", 2]], "书名(序,第一章(场景))"],
    ["a book title, separators and 第三部 make a volume", [["《长河》· 第三部", 2], ["第五回", 2], ["附录", 2]], "书名(《长河》· 第三部(第五回(附录)))"],
    ["a volume takes level-one headings and chapters alike", [["第一卷", 1], ["楔子", 1], ["第一章", 2], ["第二卷", 1], ["第三章", 1]], "书名(第一卷(楔子,第一章),第二卷(第三章))"],
    ["a level-one heading ends the current chapter", [["第一章", 2], ["场景", 2], ["后记", 1], ["附录", 2]], "书名(第一章(场景),后记(附录))"],
    ["headings that are no titles nest by level", [["上篇", 1], ["一", 2], ["下篇", 1]], "书名(上篇(一),下篇)"],
    ["no headings", [], "书名"],
  ] as [string, [string, number][], string][])("%s", (_, headings, expected) => {
    expect(shape(document_outline(entry("卷一/正文.md", headings)))).toBe(expected);
  });

  it("gives repeated headings their own ids and every node its place in the text", () => {
    const outline = document_outline(entry("卷一/正文.md", [["第一章", 2, 5], ["第一章", 2, 40], ["第一章", 1, 70]]));
    const rows = flatten_tree(outline).map(({ node }) => [node.id, node.kind, node.source?.from]);
    expect(rows).toEqual([
      ['["file","卷一/正文.md"]', "file", 0],
      ['["heading","卷一/正文.md",2,"第一章",1]', "section", 5],
      ['["heading","卷一/正文.md",2,"第一章",2]', "section", 40],
      ['["heading","卷一/正文.md",1,"第一章",1]', "section", 70],
    ]);
    expect(outline.source).toEqual({ at: { root: "managed", rel: "卷一/正文.md" }, from: 0, revision: "rev-卷一/正文.md" });
  });

  it("names a manuscript without a title by its file name", () => {
    expect(document_outline(entry("卷一/正文.md", [], "")).label).toBe("正文.md");
  });
});

describe("book_tree", () => {
  const library = [entry("a/x.md", [], "X"), entry("b.md", [], "B"), entry("a/c/y.md", [], "Y"), entry("a/z.md", [], "Z")];

  it("groups a root's manuscripts by folder, in the order folders first appear", () => {
    const tree = book_tree(library, "文稿箱", { root: "managed", rel: "" });
    expect(shape(tree)).toBe("文稿箱(a(X,c(Y),Z),B)");
    expect([tree.id, tree.kind, tree.source]).toEqual(["root", "book", null]);
    expect(tree.children[0].children[1].id).toBe(node_id("dir", "", "a/c"));
  });

  it("names folders below a folder scope by their path inside it", () => {
    const tree = book_tree([entry("a/x.md", [], "X"), entry("a/c/y.md", [], "Y")], "a", { root: "managed", rel: "a" });
    expect(shape(tree)).toBe("a(X,c(Y))");
    expect(tree.children[1].id).toBe(node_id("dir", "a", "c"));
  });

  it.each([
    ["drops a first heading that repeats the title at position 0", "长河", 0, "长河(第一章(场景),后记)"],
    ["keeps a first heading with another title", "序", 0, "长河(序(第一章(场景)),后记)"],
    ["keeps a title heading that does not open the text", "长河", 5, "长河(长河(第一章(场景)),后记)"],
  ])("for a scope of one manuscript %s", (_, first, from, expected) => {
    const manuscript = entry("长河.md", [[first, 1, from], ["第一章", 2, 20], ["场景", 2, 30], ["后记", 1, 90]], "长河");
    const tree = book_tree([manuscript], "长河.md", manuscript.at);
    expect(shape(tree)).toBe(expected);
    expect([tree.id, tree.kind, tree.source?.from]).toEqual(["root", "book", 0]);
  });
});
