/*
 * Tests the chapter_outline and book_outline commands by sending JSON arguments through the
 * fixture's call and comparing each Reply with the expected json_reply or error_reply. The
 * expected chapter offsets count UTF-16 units after the byte-order mark, with each CRLF counted as
 * one unit. The expected book entries fix each entry's revision, word and unit counts, and
 * headings.
 */
#include "command_fixture.hpp"
#include "files/files.hpp"
#include "text/revision.hpp"

namespace penwick::ipc {
namespace {

class OutlineCommands : public CommandFixture {
 protected:
  void SetUp() override { load(); }

  // Pastes rel and root into the JSON unescaped, so they must contain no quote or backslash.
  static std::string item(std::string_view rel, std::string_view root = "managed") {
    return R"({"root":")" + std::string(root) + R"(","rel":")" + std::string(rel) + R"("})";
  }

  Reply chapter(std::string_view rel, std::string_view revision, std::string_view from, std::string_view to) {
    return call("chapter_outline", R"({"at":)" + item(rel) + R"(,"revision":")" + std::string(revision) +
                                       R"(","from":)" + std::string(from) + R"(,"to":)" + std::string(to) + "}");
  }

  Reply book(std::string_view at) { return call("book_outline", R"({"at":)" + std::string(at) + "}"); }
};

TEST_F(OutlineCommands, ChapterOutlineListsTheLinesThatStartInTheRange) {
  // Lines start at 0, 4 (blank, skipped), 5 and 12, since "  😀开头" spans 2+2+2 units plus one for
  // the CRLF, then 12+43+1 = 56 for "last".
  const std::string bytes = "\xEF\xBB\xBF第一章\r\n\r\n  😀开头\r\n" + std::string(43, 'x') + "\r\nlast";
  write("a.md", bytes);
  const std::string revision = text::content_revision(bytes);
  const std::string forty_two(42, 'x');
  // Ranges are half-open: {1,12} keeps only 5. Empty or reversed ranges, and a range past the last
  // start, give [].
  const struct {
    const char* from;
    const char* to;
    std::string answer;
  } cases[] = {
      {"0", "1000",
       R"([{"from":0,"title":"第一章"},{"from":5,"title":"😀开头"},)"
       R"({"from":12,"title":")" +
           forty_two + R"(…"},{"from":56,"title":"last"}])"},
      {"1", "12", R"([{"from":5,"title":"😀开头"}])"},
      {"5", "5", "[]"},
      {"9", "3", "[]"},
      {"57", "1000", "[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to);
    EXPECT_EQ(chapter("a.md", revision, c.from, c.to), json_reply(c.answer));
  }
  // A title of exactly 42 characters is kept whole, while the 43-character one above is cut to 42
  // plus "…".
  write("b.md", forty_two);
  EXPECT_EQ(chapter("b.md", text::content_revision(forty_two), "0", "1"),
            json_reply(R"([{"from":0,"title":")" + forty_two + R"("}])"));
}

TEST_F(OutlineCommands, ChapterOutlineRefusesOtherRevisionsAndUnreadableFiles) {
  write("a.md", "第一章\n");
  std::string upper = text::content_revision("第一章\n");
  // An uppercased copy of the right revision counts as another revision.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(chapter("a.md", upper, "0", "10"), error_reply("CONFLICT"));
  EXPECT_EQ(chapter("a.md", text::content_revision("第二章\n"), "0", "10"), error_reply("CONFLICT"));
  write("bad.md", "\xC0");
  EXPECT_EQ(chapter("bad.md", text::content_revision("\xC0"), "0", "10"), error_reply(std::string(files::not_utf8)));
  fs::create_directories(library / "dir");
  EXPECT_EQ(chapter("dir", "", "0", "10"), error_reply(std::string(files::not_plain_file)));
  EXPECT_EQ(chapter(".hidden", "", "0", "10"), error_reply("INVALID_PATH"));
  // A negative offset fails argument parsing before the revision is checked, so the empty revision
  // never matters.
  EXPECT_EQ(
      chapter("a.md", "", "-1", "10"),
      error_reply("invalid args `from` for command `chapter_outline`: invalid value: integer `-1`, expected usize"));
  EXPECT_EQ(chapter("a.md", "", "0", "1.5").form, Reply::Form::error);
}

TEST_F(OutlineCommands, BookOutlineSummarisesTheScopeInTreeOrder) {
  write("卷一/第一章.md", "第一章 起\n正文 text\n");
  write("卷一/notes.txt", "");
  write("序.md", "# 序\n");
  // "第一章 起\n正文 text\n" counts 7 words (each CJK character plus "text") and 14 units including
  // spaces and line breaks.
  const std::string chapter_entry =
      R"({"at":{"root":"managed","rel":"卷一/第一章.md"},"revision":")" +
      text::content_revision("第一章 起\n正文 text\n") +
      R"(","words":7,"units":14,"title":"第一章 起","headings":[{"from":0,"line":1,"level":2,"title":"第一章 起"}]})";
  const std::string notes_entry = R"({"at":{"root":"managed","rel":"卷一/notes.txt"},"revision":")" +
                                  text::content_revision("") + R"(","words":0,"units":0,"title":"","headings":[]})";
  const std::string preface_entry =
      R"({"at":{"root":"managed","rel":"序.md"},"revision":")" + text::content_revision("# 序\n") +
      R"(","words":1,"units":4,"title":"序","headings":[{"from":0,"line":1,"level":1,"title":"序"}]})";
  const Reply whole = book(item(""));
  // The expected order puts notes.txt before 第一章.md inside 卷一, then 序.md.
  EXPECT_EQ(whole, json_reply("[" + notes_entry + "," + chapter_entry + "," + preface_entry + "]"));
  EXPECT_EQ(book(item("")), whole);
  EXPECT_EQ(book(item("卷一/第一章.md")), json_reply("[" + chapter_entry + "]"));
  EXPECT_TRUE(fs::exists(library.parent_path() / ".penwick" / "index.sqlite"));

  // One file that is not UTF-8 makes the whole scope's outline fail.
  write("卷一/bad.md", "\xFF");
  EXPECT_EQ(book(item("卷一")), error_reply(std::string(files::not_utf8)));
  EXPECT_EQ(book(item("", "nowhere")), error_reply("UNKNOWN_ROOT"));
  EXPECT_EQ(book(item("missing")).form, Reply::Form::error);
}

}  // namespace
}  // namespace penwick::ipc
