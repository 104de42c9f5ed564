/*
 * Tests the document file calls in a fresh folder that holds one Markdown file. read_text_file
 * answers a plain UTF-8 file's bytes, and write_file_if_unchanged replaces a file only while its
 * revision matches the one given. write_new_file creates a file only under a free name, and
 * present_revision with write_over_present guards a file chosen for export. Failures injected at
 * each filesystem step check that the document and folder stay as they were, with no temporary
 * file left.
 */
#include <sys/stat.h>

#include "files/files.hpp"
#include "support/test_support.hpp"
#include "text/revision.hpp"

namespace penwick::files {
namespace {

using platform::Operation;
using testing::FailsStartingWith;
using testing::FailsWith;
using testing::Succeeds;

class DocumentFiles : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  fs::path document = folder / "第一章.md";
  // The bytes begin with a UTF-8 byte order mark and hold a CRLF, so reads and revisions must keep
  // both as stored.
  const std::string old_bytes = "\xEF\xBB\xBF旧的\r\n文字";
  const std::string old_revision = text::content_revision(old_bytes);

  void SetUp() override { testing::write_bytes(document, old_bytes); }

  // The folder's entry names, used to show that no temporary file is left behind.
  [[nodiscard]] std::vector<std::string> names() const { return testing::folder_names(folder.path()); }
};

TEST_F(DocumentFiles, ReadsTextAsStoredAndRefusesWhatIsNotAPlainUtf8File) {
  // The byte order mark and the CRLF come back unchanged.
  EXPECT_EQ(read_text_file(document), old_bytes);

  fs::create_directory(folder / "folder.md");
  fs::create_symlink(document, folder / "link.md");
  ASSERT_EQ(::mkfifo((folder / "pipe.md").c_str(), 0644), 0);
  // 0xE9 standing alone is not valid UTF-8.
  testing::write_bytes(folder / "latin1.md", "caf\xE9");
  EXPECT_THAT(read_text_file(folder / "folder.md"), FailsWith(not_plain_file));
  // A link is refused even though it leads to a readable UTF-8 file.
  EXPECT_THAT(read_text_file(folder / "link.md"), FailsWith(not_plain_file));
  EXPECT_THAT(read_text_file(folder / "pipe.md"), FailsWith(not_plain_file));
  EXPECT_THAT(read_text_file(folder / "latin1.md"), FailsWith(not_utf8));
  EXPECT_THAT(read_text_file(folder / "missing.md"), FailsWith("No such file or directory (os error 2)"));
}

TEST_F(DocumentFiles, WritesNewBytesAtomicallyAndAnswersTheirRevision) {
  fs::permissions(document, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const std::string new_bytes = "新的文字";
  EXPECT_EQ(write_file_if_unchanged(document, old_revision, new_bytes), text::content_revision(new_bytes));
  EXPECT_EQ(testing::read_bytes(document), new_bytes);
  // The replaced file keeps the mode the document had before.
  EXPECT_EQ(fs::status(document).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(names(), std::vector<std::string>{"第一章.md"});
}

TEST_F(DocumentFiles, UnchangedBytesWriteNothingButStillCompare) {
  const auto before = fs::last_write_time(document);
  EXPECT_EQ(write_file_if_unchanged(document, old_revision, old_bytes), old_revision);
  // Equal bytes leave the modification time untouched, which shows that no write happened.
  EXPECT_EQ(fs::last_write_time(document), before);

  fs::permissions(document, fs::perms::owner_read);  // no READ_ONLY when nothing is written
  EXPECT_EQ(write_file_if_unchanged(document, old_revision, old_bytes), old_revision);

  testing::write_bytes(document, "changed elsewhere");
  // The revision is still checked when the bytes are equal, so a file changed elsewhere conflicts.
  EXPECT_THAT(write_file_if_unchanged(document, old_revision, old_bytes), FailsWith(conflict));
  EXPECT_EQ(names(), std::vector<std::string>{"第一章.md"});
}

TEST_F(DocumentFiles, ChangeOnDiskAfterTheReadIsAConflictAndKeepsTheOtherBytes) {
  testing::write_bytes(document, "another program");
  EXPECT_THAT(write_file_if_unchanged(document, old_revision, "mine"), FailsWith(conflict));
  EXPECT_EQ(testing::read_bytes(document), "another program");
  EXPECT_EQ(names(), std::vector<std::string>{"第一章.md"});
}

TEST_F(DocumentFiles, ExpectedRevisionMustMatchExactly) {
  std::string upper = old_revision;
  for (char& c : upper) c = static_cast<char>(std::toupper(c));
  // Revisions are compared as exact strings, so an uppercased copy or one with a trailing space
  // conflicts.
  EXPECT_THAT(write_file_if_unchanged(document, upper, "x"), FailsWith(conflict));
  EXPECT_THAT(write_file_if_unchanged(document, old_revision + " ", "x"), FailsWith(conflict));
}

TEST_F(DocumentFiles, ReadOnlyTargetIsRefusedBeforeAnyTemporaryFile) {
  fs::permissions(document, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The read-only mode is checked before any temporary file exists, so the folder holds only the
  // document.
  EXPECT_THAT(write_file_if_unchanged(document, old_revision, "new"), FailsWith(read_only));
  EXPECT_EQ(testing::read_bytes(document), old_bytes);
  EXPECT_EQ(names(), std::vector<std::string>{"第一章.md"});
}

TEST_F(DocumentFiles, NeverCreatesAMissingFileAndRefusesSpecialFiles) {
  // A missing target answers the OS error for errno 2 and is not created.
  EXPECT_THAT(write_file_if_unchanged(folder / "missing.md", old_revision, "x"), FailsWith("No such file or directory (os error 2)"));
  EXPECT_FALSE(fs::exists(folder / "missing.md"));
  ASSERT_EQ(::mkfifo((folder / "pipe.md").c_str(), 0644), 0);
  EXPECT_THAT(write_file_if_unchanged(folder / "pipe.md", old_revision, "x"), FailsWith(not_plain_file));
}

TEST_F(DocumentFiles, FailureAtEachStepLeavesTheTargetAndNoTemporaryFile) {
  struct Step {
    Operation operation;
    std::string_view error_start;
  };
  // Errors from file creation and writing name the path, and a failed rename carries the persist
  // prefix; the other steps carry only the OS text.
  const Step steps[] = {
      {Operation::create_file, "No space left on device (os error 28) at path \""},
      {Operation::write, "No space left on device (os error 28) at path \""},
      {Operation::set_permissions, "No space left on device (os error 28)"},
      {Operation::sync, "No space left on device (os error 28)"},
      {Operation::read, "No space left on device (os error 28)"},
      {Operation::rename, "failed to persist temporary file: No space left on device (os error 28)"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(static_cast<int>(step.operation));
    // Only the first call of the step's operation fails with ENOSPC, one step per pass.
    testing::ScopedFailure failure(step.operation, 1, ENOSPC);
    EXPECT_THAT(write_file_if_unchanged(document, old_revision, "new bytes"), FailsStartingWith(step.error_start));
    EXPECT_EQ(testing::read_bytes(document), old_bytes);
    EXPECT_EQ(names(), std::vector<std::string>{"第一章.md"});
  }
}

TEST_F(DocumentFiles, NewFileNeverReplacesAnExistingOne) {
  EXPECT_THAT(write_new_file(document, "intruder"),
              FailsWith(std::string(name_taken_prefix) + "File exists (os error 17)"));
  EXPECT_EQ(testing::read_bytes(document), old_bytes);

  // An empty file is still created.
  ASSERT_THAT(write_new_file(folder / "空.md", ""), Succeeds());
  EXPECT_EQ(testing::read_bytes(folder / "空.md"), "");
  EXPECT_EQ(names(), (std::vector<std::string>{"空.md", "第一章.md"}));
}

TEST_F(DocumentFiles, NewFileFailureRemovesItsTemporaryFile) {
  for (Operation operation : {Operation::write, Operation::sync, Operation::rename}) {
    SCOPED_TRACE(static_cast<int>(operation));
    testing::ScopedFailure failure(operation, 1, EIO);
    // Whichever of write, sync or rename fails, the folder keeps only the document.
    EXPECT_FALSE(write_new_file(folder / "new.md", "bytes").has_value());
    EXPECT_EQ(names(), std::vector<std::string>{"第一章.md"});
  }
}

TEST_F(DocumentFiles, AChosenFileIsWrittenOnlyWhileItHoldsWhatItHeldWhenChosen) {
  // Another program changes or creates the file between its reading and the write.
  auto present = present_revision(document);
  ASSERT_THAT(present, Succeeds());
  // present_revision answers the revision of the bytes present now.
  EXPECT_EQ(*present, old_revision);
  testing::write_bytes(document, "edited elsewhere");
  EXPECT_THAT(write_over_present(document, *present, "export"), FailsWith(conflict));
  EXPECT_EQ(testing::read_bytes(document), "edited elsewhere");

  const fs::path chosen = folder / "map.svg";
  auto absent = present_revision(chosen);
  ASSERT_THAT(absent, Succeeds());
  // An absent file answers no revision.
  EXPECT_EQ(*absent, std::nullopt);
  testing::write_bytes(chosen, "made elsewhere");
  // With no revision given, the write refuses a file made since, with the name-taken prefix.
  EXPECT_THAT(write_over_present(chosen, *absent, "export"), FailsStartingWith(std::string(name_taken_prefix)));
  EXPECT_EQ(testing::read_bytes(chosen), "made elsewhere");

  // With the revision of the bytes now present, the write replaces them.
  ASSERT_THAT(write_over_present(chosen, text::content_revision("made elsewhere"), "export"), Succeeds());
  EXPECT_EQ(testing::read_bytes(chosen), "export");

  ASSERT_EQ(::mkfifo((folder / "pipe.svg").c_str(), 0644), 0);
  EXPECT_THAT(present_revision(folder / "pipe.svg"), FailsWith(not_plain_file));
}

}  // namespace
}  // namespace penwick::files
