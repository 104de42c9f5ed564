// The read-only preview of a trashed entry: pages of a document that never
// split a character and never read past one page, the names inside a folder,
// and refusals for keys, links and offsets that lead nowhere.
#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "errors/errors.hpp"
#include "model/manifest.hpp"
#include "trash/trash.hpp"
#include "trash/trash_fixture.hpp"

namespace penwick::trash {
namespace {

using testing::FailsWith;
using testing::Succeeds;

// Fixture whose trash_document writes a document and trashes it, checking that the entry sits in
// the trash folder under its own name; preview passes the fixture's root straight to
// preview_trash_entry.
class PreviewTest : public TrashTest {
 protected:
  // Trashes a new document holding `bytes` under the key `name`.
  void trash_document(std::string_view name, std::string_view bytes) {
    write_document(name, bytes);
    ASSERT_THAT(move_to_trash(workspace, item(name)), Succeeds());
    ASSERT_TRUE(fs::exists(trash_folder() / std::string(name)));
  }

  [[nodiscard]] std::expected<model::TrashPage, std::string> preview(std::string_view key,
                                                                     std::uint64_t offset) const {
    return preview_trash_entry(root(), key, offset);
  }
};

TEST_F(PreviewTest, PagesThroughALongDocument) {
  std::string text(40000, 'x');
  // Every byte is ASCII, so no page cut can split a character and each full page takes the whole
  // 16384 bytes.
  for (std::size_t i = 0; i < text.size(); i += 97) text[i] = '\n';
  trash_document("Long.md", text);
  const struct {
    std::uint64_t offset;
    std::size_t length;
    std::optional<std::uint64_t> next;
  } pages[] = {{0, 16384, 16384}, {16384, 16384, 32768}, {32768, 7232, std::nullopt}};
  for (const auto& [offset, length, next] : pages) {
    SCOPED_TRACE(offset);
    auto page = preview("Long.md", offset);
    ASSERT_THAT(page, Succeeds());
    EXPECT_EQ(page->text, text.substr(offset, length));
    EXPECT_EQ(page->next, next);
    EXPECT_FALSE(page->folder);
  }
}

// The page window is 0 to 16383, so the three-byte character would be cut; the page backs off to
// 16383 bytes and next points at the character's first byte.
TEST_F(PreviewTest, APageEndsBeforeACharacterItsEndWouldCut) {
  // "中" takes the bytes 16383 to 16385, across the first page's end.
  const std::string text = std::string(16383, 'a') + "中" + std::string(20000, 'b');
  trash_document("Wide.md", text);
  auto first = preview("Wide.md", 0);
  ASSERT_THAT(first, Succeeds());
  EXPECT_EQ(first->text, std::string(16383, 'a'));
  EXPECT_EQ(first->next, 16383u);

  auto second = preview("Wide.md", 16383);
  ASSERT_THAT(second, Succeeds());
  // Starting at the character, the second page again fits a full 16384 bytes, ending inside the
  // run of 'b', so next is 16383 + 16384.
  EXPECT_EQ(second->text, text.substr(16383, 16384));
  EXPECT_EQ(second->next, 16383u + 16384u);
}

// An offset equal to the size is accepted and gives an empty page with no next, as Empty.md at 0
// and Short.md at 3 show; one byte further is refused.
TEST_F(PreviewTest, OffsetsAtAndPastTheEnd) {
  trash_document("Empty.md", "");
  trash_document("Short.md", "abc");
  const struct {
    std::string_view key;
    std::uint64_t offset;
    std::optional<std::string> text;  // none: "INVALID_PATH"
  } cases[] = {
      {"Empty.md", 0, ""}, {"Empty.md", 1, std::nullopt}, {"Short.md", 0, "abc"},
      {"Short.md", 2, "c"}, {"Short.md", 3, ""},          {"Short.md", 4, std::nullopt},
  };
  for (const auto& [key, offset, text] : cases) {
    SCOPED_TRACE(::testing::Message() << key << " at " << offset);
    auto page = preview(key, offset);
    if (!text) {
      EXPECT_THAT(page, FailsWith("INVALID_PATH"));
      continue;
    }
    ASSERT_THAT(page, Succeeds());
    EXPECT_EQ(page->text, *text);
    EXPECT_EQ(page->next, std::nullopt);
  }
}

TEST_F(PreviewTest, BytesThatAreNotUtf8AreRefused) {
  const struct {
    std::string_view name;
    std::string bytes;
    std::uint64_t offset;
  } cases[] = {
      {"Inside.md", "中文", 1},
      {"Gbk.md", "\xd6\xd0\xce\xc4", 0},
      {"Stray.md", "a\xff" "b", 0},
      {"CutAtTheEnd.md", "ab\xe4\xb8", 0},
      {"CutAtTheEndOfALongFile.md", std::string(16383, 'a') + "\xe4\xb8", 16383},
  };
  for (const auto& [name, bytes, offset] : cases) {
    SCOPED_TRACE(name);
    trash_document(name, bytes);
    // A cut at the end of the file is refused, not shortened like a cut at a page's end.
    EXPECT_THAT(preview(name, offset), FailsWith("INVALID_UTF8"));
  }
}

TEST_F(PreviewTest, TheTextIsShownAsStored) {
  // A byte-order mark, a CR LF and a lone CR all come back unchanged, with nothing stripped or
  // converted.
  const std::string bytes = "\xEF\xBB\xBF# Title\r\nline\rend\n";
  trash_document("Raw.md", bytes);
  auto page = preview("Raw.md", 0);
  ASSERT_THAT(page, Succeeds());
  EXPECT_EQ(page->text, bytes);
}

TEST_F(PreviewTest, AFolderShowsTheVisibleNamesInsideIt) {
  write_document("Book/b.md", "b");
  write_document("Book/A.md", "a");
  write_document("Book/中.md", "zh");
  write_document("Book/.hidden.md", "hidden");
  write_document("Book/Part/Deep.md", "deep");
  // A name that is not UTF-8 is shown with the bad byte replaced.
  testing::write_bytes(at("Book") / std::string("\xff.md"), "not utf-8");
  fs::create_symlink(at("Book/A.md"), at("Book/link.md"));
  ASSERT_EQ(::mkfifo(at("Book/pipe").c_str(), 0644), 0);
  ASSERT_THAT(move_to_trash(workspace, item("Book")), Succeeds());

  // The offset plays no part for a folder: 0, 5 and a million all give the same full listing with
  // no next.
  for (const std::uint64_t offset : {0u, 5u, 1000000u}) {
    SCOPED_TRACE(offset);
    auto page = preview("Book", offset);
    ASSERT_THAT(page, Succeeds());
    // The hidden file, the link and the pipe are left out; the subfolder shows by name only; names
    // sort by byte, so "A.md" and "Part" come before "b.md" and the non-ASCII names last.
    EXPECT_EQ(page->text, "A.md\nPart\nb.md\n中.md\n\uFFFD.md");
    EXPECT_EQ(page->next, std::nullopt);
    EXPECT_TRUE(page->folder);
  }
}

TEST_F(PreviewTest, PagesAreWrittenAsCompactJson) {
  trash_document("Long.md", std::string(20000, 'x'));
  trash_document("Short.md", "line \"one\"\n");
  // Empty holds only a hidden file, so its page has empty text while folder is true.
  write_document("Empty/.hidden", "");
  ASSERT_THAT(move_to_trash(workspace, item("Empty")), Succeeds());
  const struct {
    std::string_view key;
    std::string json;
  } cases[] = {
      {"Long.md", R"({"text":")" + std::string(16384, 'x') + R"(","next":16384,"folder":false})"},
      {"Short.md", R"({"text":"line \"one\"\n","next":null,"folder":false})"},
      {"Empty", R"({"text":"","next":null,"folder":true})"},
  };
  for (const auto& [key, json] : cases) {
    SCOPED_TRACE(key);
    auto page = preview(key, 0);
    ASSERT_THAT(page, Succeeds());
    EXPECT_EQ(model::write_trash_page(*page), json);
  }
}

TEST_F(PreviewTest, KeysThatLeadNowhere) {
  trash_document("Gone.md", "gone");
  trash_document("Link.md", "link");
  trash_document("Pipe", "");
  // Changed after the last trash operation, which would have dropped their keys.
  fs::remove(trash_folder() / "Link.md");
  write_document("Outside.md", "outside");
  fs::create_symlink(at("Outside.md"), trash_folder() / "Link.md");
  fs::remove(trash_folder() / "Pipe");
  ASSERT_EQ(::mkfifo((trash_folder() / "Pipe").c_str(), 0644), 0);
  fs::remove(trash_folder() / "Gone.md");
  // Lies in the trash folder, but the manifest does not list it.
  testing::write_bytes(trash_folder() / "Unlisted.md", "unlisted");

  const struct {
    std::string_view key;
    std::string error;
  } cases[] = {
      {"", "INVALID_TRASH_ENTRY"},
      {".Gone.md", "INVALID_TRASH_ENTRY"},
      {"a/Gone.md", "INVALID_TRASH_ENTRY"},
      {"a:b", "INVALID_TRASH_ENTRY"},
      {"Unlisted.md", "INVALID_TRASH_ENTRY"},
      {"Gone.md", errors::io_error_text(ENOENT)},
      {"Link.md", "INVALID_PATH"},
      {"Pipe", errors::io_error_text(EINVAL)},
  };
  for (const auto& [key, error] : cases) {
    SCOPED_TRACE(key);
    EXPECT_THAT(preview(key, 0), FailsWith(error));
  }
}

}  // namespace
}  // namespace penwick::trash
