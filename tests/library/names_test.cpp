/*
 * Tests the checks and transformations applied to relative paths and single names within a root,
 * and the choice of a free name in a real folder. Most tests are tables whose failing row is named
 * by SCOPED_TRACE.
 */
#include "library/names.hpp"

#include <optional>

#include "errors/codes.hpp"
#include "support/test_support.hpp"

namespace penwick::library {
namespace {

using testing::FailsWith;

// Builds strings of exact byte lengths. A "长" piece is 3 UTF-8 bytes, so 66 of them make 198
// bytes.
std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(ValidateRel, AcceptsOrdinarySegments) {
  // Accepted: the empty rel (the root itself), dots inside a segment, a no-break space, and a
  // leading "~" taken as a plain character.
  for (std::string_view rel : {"", "a", "第一卷/第一章.md", "a b/c.d.md", "a..b/x.", "non\u00A0break", "~/x"}) {
    SCOPED_TRACE(rel);
    EXPECT_TRUE(validate_rel(rel).has_value());
  }
}

TEST(ValidateRel, RefusesEveryWayOutOfTheRootOrIntoHiddenEntries) {
  // Each entry is refused for one of these reasons: it has a leading slash, an empty, "." or ".."
  // segment, or a hidden segment; it holds a backslash, a colon, a C0 or C1 control character or
  // DEL; or it is invalid UTF-8, including a sequence cut short.
  const std::string_view hostile[] = {
      "..",
      ".",
      "a/../..",
      "a/./b",
      "/etc/passwd",
      "/",
      "a//b",
      "a/",
      ".novel/manifest.json",
      "a/.hidden.md",
      "a/...",
      "a\\b",
      "..\\..\\x",
      "C:",
      "a:b",
      "\\\\server\\share",
      "a\tb",
      "a\nb",
      std::string_view("a\0b", 3),
      "a\x7F",
      "a\u0085b",
      "\u009F",
      "bad\xFF",
      "cut\xE4\xB8",
  };
  for (std::string_view rel : hostile) {
    SCOPED_TRACE(rel);
    EXPECT_THAT(validate_rel(rel), FailsWith(errors::invalid_path));
  }
}

TEST(ValidateName, TrimsAndChecksInTheDocumentedOrder) {
  struct Case {
    std::string name;
    std::expected<std::string, std::string> expected;
  };
  const auto refused = [](std::string_view code) { return std::unexpected(std::string(code)); };
  // Trimming removes ASCII whitespace and U+3000 but keeps inner spaces. A blank result is
  // invalid_name. Whatever validate_rel refuses is invalid_path. A slash, or more than 200 bytes,
  // is then invalid_name. So "a/b" passes validate_rel and is refused only as a name. 66 "长" make
  // 198 bytes and pass; 67 make 201 and fail.
  const Case cases[] = {
      {"  第一章.md  ", "第一章.md"},
      {"\u3000章\t\n", "章"},
      {"a  b", "a  b"},
      {"", refused(invalid_name)},
      {" \t\u3000 ", refused(invalid_name)},
      {"a/b", refused(invalid_name)},
      {repeated("长", 67) + "/x", refused(invalid_name)},
      {".x", refused(errors::invalid_path)},
      {"  .x", refused(errors::invalid_path)},
      {"a/.b", refused(errors::invalid_path)},
      {"/a", refused(errors::invalid_path)},
      {"a//b", refused(errors::invalid_path)},
      {"a\\b", refused(errors::invalid_path)},
      {"a:b", refused(errors::invalid_path)},
      {"a\x01z", refused(errors::invalid_path)},
      {"bad\xFF", refused(errors::invalid_path)},
      {repeated("长", 66), repeated("长", 66)},
      {repeated("长", 67), refused(invalid_name)},
      {repeated("a", 200), repeated("a", 200)},
      {" " + repeated("a", 200) + " ", repeated("a", 200)},
      {repeated("a", 201), refused(invalid_name)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(validate_name(c.name), c.expected);
  }
}

TEST(Rels, AreBuiltAndTakenApartAtTheLastSlash) {
  // An empty parent gives no leading slash. A rel without a slash has itself as name and "" as
  // parent.
  EXPECT_EQ(join_rel("", "a.md"), "a.md");
  EXPECT_EQ(join_rel("卷一/部", "a.md"), "卷一/部/a.md");
  EXPECT_EQ(rel_name("卷一/部/a.md"), "a.md");
  EXPECT_EQ(rel_name("a.md"), "a.md");
  EXPECT_EQ(rel_name(""), "");
  EXPECT_EQ(rel_parent("卷一/部/a.md"), "卷一/部");
  EXPECT_EQ(rel_parent("a.md"), "");
  EXPECT_EQ(rel_parent(""), "");
}

TEST(SplitName, KeepsLeadingDotsAndEarlierDotsInTheStem) {
  struct Case {
    std::string_view name, stem;
    std::optional<std::string_view> extension;
  };
  // Only the last dot splits, and a dot in first place never does, so ".bashrc" and ".." have no
  // extension while "..md" splits after its first dot. "a." has an empty extension; "plain" has
  // none.
  const Case cases[] = {
      {"a.md", "a", "md"},       {"a.tar.gz", "a.tar", "gz"}, {".bashrc", ".bashrc", std::nullopt},
      {"..", "..", std::nullopt}, {"a.", "a", ""},             {"plain", "plain", std::nullopt},
      {"..md", ".", "md"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NameParts parts = split_name(c.name);
    EXPECT_EQ(parts.stem, c.stem);
    EXPECT_EQ(parts.extension, c.extension);
  }
}

TEST(IsDocumentFile, LooksOnlyAtTheExtensionInAnyAsciiCase) {
  struct Case {
    std::string_view path;
    bool document;
  };
  // md, markdown and txt count in any ASCII case, even with a trailing slash. Not counted: a
  // leading-dot name, a fullwidth "ｍｄ", or a longer or shorter extension.
  const Case cases[] = {
      {"a.md", true},       {"书/A.MD", true},   {"x.Markdown", true}, {"t.TxT", true},  {"dir.md/", true},
      {"a.md.bak", false},  {"a.md~", false},    {".md", false},       {"md", false},    {"a.", false},
      {"a.mdx", false},     {"a.ｍｄ", false},   {"a.m\xFF", false},   {"..", false},    {"a.pdf", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(is_document_file(fs::path(std::string(c.path))), c.document);
  }
}

TEST(SafeFileStem, ReplacesForbiddenCharactersCutsAndTrims) {
  struct Case {
    std::string title, stem;
  };
  const std::string sixty = repeated("章", 50) + "0123456789";
  // Forbidden and control characters become spaces. Spaces and dots are then trimmed from both
  // ends, and an empty result becomes "无题". The cut counts characters: 50 "章" plus "0123456789"
  // keeps 52, ending "01". The other two long cases are also cut at 52, then trimmed of the space
  // or dots left at the end. Each invalid sequence becomes one U+FFFD.
  const Case cases[] = {
      {"为什么?", "为什么"},
      {"时间：清晨", "时间：清晨"},
      {"a/b\\c:d*e?f\"g<h>i|j", "a b c d e f g h i j"},
      {"\tline\x01one\u0085two\x7F", "line one two"},
      {". . .", "无题"},
      {"", "无题"},
      {"???", "无题"},
      {" .. x .. ", "x"},
      {"..hidden", "hidden"},
      {sixty, repeated("章", 50) + "01"},
      {repeated("x", 51) + " yyyy", repeated("x", 51)},
      {repeated("x", 50) + ".....", repeated("x", 50)},
      {"ab\xFF" "c", "ab\uFFFDc"},
      {"end\xE4\xB8", "end\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(safe_file_stem(c.title), c.stem);
  }
}

TEST(UniqueName, NumbersTakenNamesBetweenStemAndExtension) {
  testing::TempFolder folder;
  testing::write_bytes(folder / "Chapter.md", "");
  testing::write_bytes(folder / "Chapter 2.md", "");
  testing::write_bytes(folder / "README", "");
  testing::write_bytes(folder / "odd.", "");
  testing::write_bytes(folder / "Book.v1", "");
  fs::create_directory(folder / "Book");
  fs::create_directory(folder / "Book 2");
  fs::create_symlink(folder / "nowhere.md", folder / "dangling.md");

  // For files, " 2", " 3"… go between stem and extension; for folders the number follows the whole
  // name. A dangling link counts as taken.
  EXPECT_EQ(unique_name(folder.path(), "New.md", EntryType::file), "New.md");
  EXPECT_EQ(unique_name(folder.path(), "Chapter.md", EntryType::file), "Chapter 3.md");
  EXPECT_EQ(unique_name(folder.path(), "README", EntryType::file), "README 2");
  EXPECT_EQ(unique_name(folder.path(), "odd.", EntryType::file), "odd 2.");
  EXPECT_EQ(unique_name(folder.path(), "Book.v1", EntryType::file), "Book 2.v1");
  EXPECT_EQ(unique_name(folder.path(), "Book.v1", EntryType::folder), "Book.v1 2");
  EXPECT_EQ(unique_name(folder.path(), "Book", EntryType::folder), "Book 3");
  EXPECT_EQ(unique_name(folder.path(), "dangling.md", EntryType::file), "dangling 2.md");
  // A folder that cannot be looked into makes every name count as free.
  EXPECT_EQ(unique_name(folder / "missing", "Chapter.md", EntryType::file), "Chapter.md");
}

}  // namespace
}  // namespace penwick::library
