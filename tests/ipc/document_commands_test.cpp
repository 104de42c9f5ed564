/*
 * Drives the read_document and save_document commands through the fixture's call, and checks both
 * the replies and the bytes left on disk. A read answers in bytes form, whose first 64 bytes are
 * the content revision. A save names that revision and a raw JSON list of edits with from, to and
 * text, and answers the new revision or an error such as CONFLICT. The tests show that saves keep
 * a leading byte-order mark and the stored line ends. They show that a save succeeds only against
 * a revision held in a ring of the two documents read last. They also show that refused reads and
 * saves change nothing.
 */
#include "command_fixture.hpp"
#include "text/revision.hpp"

namespace penwick::ipc {
namespace {

class DocumentProtocol : public CommandFixture {
 protected:
  void SetUp() override { load(); }

  // The revision a read answers, or the error text.
  std::string read(std::string_view rel) {
    const Reply reply = call("read_document", R"({"at":)" + item(rel) + "}");
    // Only the first 64 bytes are kept, which is the revision's length as the first test compares
    // it. An error reply's body is its text and is returned whole.
    return reply.form == Reply::Form::bytes ? reply.body.substr(0, 64) : reply.body;
  }

  Reply save(std::string_view rel, std::string_view revision, std::string edits) {
    // The revision is spliced in as a JSON string, while edits go in raw, so each test writes the
    // array itself.
    return call("save_document",
                R"({"at":)" + item(rel) + R"(,"revision":")" + std::string(revision) + R"(","edits":)" + edits + "}");
  }

  // A successful save answers the revision of the bytes now stored, as a JSON string.
  static Reply saved_as(std::string_view bytes) { return json_reply("\"" + text::content_revision(bytes) + "\""); }
};

TEST_F(DocumentProtocol, EditsKeepTheMarkAndTheLineEndsAsStored) {
  // The file starts with the three-byte UTF-8 byte-order mark and uses CRLF line ends.
  write("a.md", "\xEF\xBB\xBF" "one\r\ntwo");
  const std::string revision = read("a.md");
  // The revision covers the stored bytes, mark included.
  EXPECT_EQ(revision, text::content_revision("\xEF\xBB\xBF" "one\r\ntwo"));
  // Position 0 lies after the mark; "\n" is written the document's way.
  const std::string expected = "\xEF\xBB\xBF" ">one\r\ntwo\r\nthree";
  // Offsets count the text after the mark, with each CRLF as one "\n". "one\ntwo" has 7
  // characters, so 7 is its end. Both edits refer to the text as read, not as changed by the first
  // edit.
  EXPECT_EQ(save("a.md", revision, R"([{"from":0,"to":0,"text":">"},{"from":7,"to":7,"text":"\nthree"}])"),
            saved_as(expected));
  // The file on disk holds exactly the bytes whose revision was answered.
  EXPECT_EQ(testing::read_bytes(library / "a.md"), expected);
}

TEST_F(DocumentProtocol, UnchangedBytesAnswerTheSameRevisionUnlessTheFileChanged) {
  write("a.md", "text");
  const std::string revision = read("a.md");
  // An empty list and an edit that replaces "t" with "t" both leave the bytes alone, so both
  // answer the revision of "text".
  EXPECT_EQ(save("a.md", revision, "[]"), saved_as("text"));
  EXPECT_EQ(save("a.md", revision, R"([{"from":0,"to":1,"text":"t"}])"), saved_as("text"));
  // This rewrites the file outside the command, so its bytes no longer match the revision the read
  // recorded.
  write("a.md", "changed elsewhere");
  EXPECT_EQ(save("a.md", revision, "[]"), error_reply("CONFLICT"));
  // The refused save left the other writer's bytes in place.
  EXPECT_EQ(testing::read_bytes(library / "a.md"), "changed elsewhere");
}

TEST_F(DocumentProtocol, TheRingKeepsTheTwoDocumentsReadLast) {
  // Each file holds its own name as text, so prefixing "x" to a.md gives "xa.md".
  for (const char* name : {"a.md", "b.md", "c.md"}) write(name, name);
  const std::string a = read("a.md");
  read("b.md");
  read("c.md");
  // Reading b and c pushed a out of the two-entry ring, so its revision is no longer known.
  EXPECT_EQ(save("a.md", a, R"([{"from":0,"to":0,"text":"x"}])"), error_reply("CONFLICT"));

  // A read again moves a document to the newest place: A, B, A, C keeps A and C.
  const std::string again = read("a.md");
  const std::string b = read("b.md");
  read("a.md");
  const std::string c = read("c.md");
  // b was read before the second read of a and before c, so b is the one dropped.
  EXPECT_EQ(save("b.md", b, R"([{"from":0,"to":0,"text":"x"}])"), error_reply("CONFLICT"));
  EXPECT_EQ(save("a.md", again, R"([{"from":0,"to":0,"text":"x"}])"), saved_as("xa.md"));
  EXPECT_EQ(save("c.md", c, R"([{"from":0,"to":0,"text":"x"}])"), saved_as("xc.md"));
}

TEST_F(DocumentProtocol, ASecondSaveOnTheOldRevisionIsAConflict) {
  write("a.md", "abc");
  const std::string revision = read("a.md");
  // The save answers the revision of "abcd", and that revision is what the next save must name.
  EXPECT_EQ(save("a.md", revision, R"([{"from":3,"to":3,"text":"d"}])"), saved_as("abcd"));
  EXPECT_EQ(save("a.md", revision, R"([{"from":3,"to":3,"text":"e"}])"), error_reply("CONFLICT"));
  // The revision the first save answered is accepted without a new read.
  EXPECT_EQ(save("a.md", text::content_revision("abcd"), R"([{"from":4,"to":4,"text":"e"}])"), saved_as("abcde"));
}

TEST_F(DocumentProtocol, RefusalsLeaveTheFileAndTheEntryAsTheyWere) {
  write("a.md", "abc");
  const std::string revision = read("a.md");
  // The edits run in descending order, offset 2 before 1, and are refused as BAD_OFFSET.
  EXPECT_EQ(save("a.md", revision, R"([{"from":2,"to":2,"text":"x"},{"from":1,"to":1,"text":"y"}])"),
            error_reply("BAD_OFFSET"));
  // Every write bit is cleared, so the next save fails with READ_ONLY.
  fs::permissions(library / "a.md", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(save("a.md", revision, R"([{"from":0,"to":0,"text":"x"}])"), error_reply("READ_ONLY"));
  EXPECT_EQ(testing::read_bytes(library / "a.md"), "abc");
  fs::permissions(library / "a.md", fs::perms::owner_write, fs::perm_options::add);
  // The first revision still saves, so neither refusal changed the file or its entry in the ring.
  EXPECT_EQ(save("a.md", revision, R"([{"from":0,"to":0,"text":"x"}])"), saved_as("xabc"));
}

TEST_F(DocumentProtocol, ReadsRefuseFoldersTextsInOtherEncodingsAndBadItems) {
  fs::create_directory(library / "folder");
  // A lone 0xE9 byte is not valid UTF-8, so the read is refused with the encoding text.
  write("latin1.md", "caf\xE9");
  EXPECT_EQ(call("read_document", R"({"at":)" + item("folder") + "}"), error_reply("请选择普通文稿文件"));
  EXPECT_EQ(call("read_document", R"({"at":)" + item("latin1.md") + "}"),
            error_reply("文稿需要采用 UTF-8 编码，请转换后重试"));
  // A path that climbs out of the root is INVALID_PATH, checked apart from an unknown root id.
  EXPECT_EQ(call("read_document", R"({"at":)" + item("../x.md") + "}"), error_reply("INVALID_PATH"));
  EXPECT_EQ(call("read_document", R"({"at":{"root":"nowhere","rel":"a.md"}})"), error_reply("UNKNOWN_ROOT"));
  write("empty.md", "");
  // An empty document answers just the revision of empty content, with no text after it.
  EXPECT_EQ(call("read_document", R"({"at":)" + item("empty.md") + "}"), bytes_reply(text::content_revision("")));
}

}  // namespace
}  // namespace penwick::ipc
