/*
 * Tests apply_folder_tidy, which renumbers every Markdown document below a folder by a plan of
 * edits that each replace a number with a number. Before writing, the tidy checks the plan against
 * the folder's documents in tree order and refuses any document changed since it was read. It then
 * saves a batch in the history folder, holding a gzip backup per document, a files list and a copy
 * of the manifest, plus a pending record naming the batch. It writes the documents one by one,
 * shifts stored style ranges and saves the manifest when needed, and drops the record after the
 * last write. On failure the written documents are put back; when that fails too,
 * settle_interrupted_tidy restores them from the batch the record names.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <regex>

#include "errors/codes.hpp"
#include "errors/errors.hpp"
#include "files/files.hpp"
#include "folder_tidy/tidy_library.hpp"
#include "json/writer.hpp"
#include "library/names.hpp"
#include "offsets/offsets.hpp"
#include "text/revision.hpp"

namespace penwick::folder_tidy {
namespace {

using platform::Operation;
using testing::FailsStartingWith;
using testing::FailsWith;
using testing::Succeeds;

// Builds the expected files list: a compact JSON array with one object per document and its keys
// in sorted order. "after" is the new bytes' revision, "before" the old bytes' revision, "path"
// the relative path, and "size" the old length in bytes.
std::string files_list(const std::vector<BookDocument>& documents) {
  std::string text = "[";
  for (const BookDocument& document : documents) {
    // A comma goes before every object but the first, since only "[" is in the text at that point.
    if (text.size() > 1) text += ",";
    text += R"({"after":")" + text::content_revision(document.new_bytes) + R"(","before":")" +
            text::content_revision(document.old_bytes) + R"(","path":")" + document.rel + R"(","size":)" +
            std::to_string(document.old_bytes.size()) + "}";
  }
  return text + "]";
}

TEST_F(TidyLibrary, RenumbersEveryDocumentInItsOwnLineStyleAfterBackingItUp) {
  write_book();
  const model::Materials before = materials();
  const std::string manifest_bytes = testing::read_bytes(manifest_file());

  ASSERT_THAT(tidy("Book", book_plan()), Succeeds());

  for (const BookDocument& document : book) EXPECT_EQ(testing::read_bytes(at(document.rel)), document.new_bytes);
  // Other.md lies outside Book, so its number stays.
  EXPECT_EQ(testing::read_bytes(at("Other.md")), "第7章\n");
  // No typesetting record followed the edits, so the manifest was not saved.
  EXPECT_EQ(testing::read_bytes(manifest_file()), manifest_bytes);

  const fs::path batch = only_batch(*this);
  // A batch is named "batch-" followed by six letters or digits.
  EXPECT_TRUE(std::regex_match(batch.filename().string(), std::regex("batch-[A-Za-z0-9]{6}")));
  // The pending record went with the last write.
  EXPECT_EQ(testing::folder_names(history()), std::vector<std::string>{batch.filename().string()});
  expect_backup_of(batch, book);
  EXPECT_EQ(testing::read_bytes(batch / batch_files_name), files_list(book));
  // The batch keeps the manifest as it was before the tidy, written compactly.
  EXPECT_EQ(testing::read_bytes(batch / batch_manifest_name),
            *model::write_manifest(before.manifest, json::Style::compact));
  expect_no_temporary_files();
}

TEST_F(TidyLibrary, TheRootTidiesEveryDocumentOfTheRoot) {
  write_book();
  std::vector<model::Chapter> plan = book_plan();
  plan.push_back(chapter("Other.md", {{1, 2, "8"}}));
  // The empty path means the root folder, so Other.md joins the plan, and the batch holds four
  // backups and two lists: six entries.
  ASSERT_THAT(tidy("", plan), Succeeds());
  EXPECT_EQ(testing::read_bytes(at("Other.md")), "第8章\n");
  EXPECT_EQ(testing::read_bytes(at("Book/c.md")), book[0].new_bytes);
  EXPECT_EQ(testing::folder_names(only_batch(*this)).size(), 6u);
}

TEST_F(TidyLibrary, APlanWithoutEditsWritesNothing) {
  write_book();
  std::vector<model::Chapter> plan = book_plan();
  for (model::Chapter& chapter : plan) chapter.edits.clear();
  ASSERT_THAT(tidy("Book", plan), Succeeds());
  expect_book_unchanged();
  // Without edits, not even the history folder is created.
  EXPECT_FALSE(fs::exists(history()));
}

TEST_F(TidyLibrary, APlanThatDoesNotMatchTheFolderConflicts) {
  write_book();
  const std::vector<model::Chapter> plan = book_plan();
  model::Chapter of_another_root = plan[0];
  of_another_root.at.root = "elsewhere";
  struct Case {
    std::string name;
    std::vector<model::Chapter> plan;
  };
  // Each case breaks the rule that the plan lists the folder's documents once each, in tree order,
  // from the same root. Any break conflicts before anything is written.
  const Case cases[] = {
      {"a document left out", {plan[0], plan[2]}},
      {"a document listed twice", {plan[0], plan[1], plan[1], plan[2]}},
      {"another order than the tree's", {plan[1], plan[0], plan[2]}},
      {"a document outside the folder", {plan[0], plan[1], plan[2], chapter("Other.md", {{1, 2, "8"}})}},
      {"an empty plan", {}},
      {"a chapter of another root", {of_another_root, plan[1], plan[2]}},
  };
  for (const Case& mismatch : cases) {
    SCOPED_TRACE(mismatch.name);
    EXPECT_THAT(tidy("Book", mismatch.plan), FailsWith(files::conflict));
    expect_book_unchanged();
    EXPECT_FALSE(fs::exists(history()));
  }
}

TEST_F(TidyLibrary, ADocumentChangedSinceItWasReadConflictsBeforeAnythingIsWritten) {
  write_book();
  const std::vector<model::Chapter> plan = book_plan();
  // b.md changes after the plan was made from it, so its revision no longer matches.
  testing::write_bytes(at("Book/Part/b.md"), "第5章\r第6章\r新的一行\r");
  EXPECT_THAT(tidy("Book", plan), FailsWith(files::conflict));
  // The first document is not written either, so every revision is checked before any write.
  EXPECT_EQ(testing::read_bytes(at("Book/c.md")), book[0].old_bytes);
  EXPECT_TRUE(batches().empty());
}

TEST_F(TidyLibrary, EditsThatDoNotReplaceANumberByANumberAreRefused) {
  write_book();
  struct Case {
    std::string name;
    std::vector<model::Edit> edits;
    std::string_view error;
  };
  // A replacement must be a non-empty run of ASCII digits over a non-empty range. A range that
  // runs past the text, or edits out of ascending order, are refused by the offsets check instead.
  const Case cases[] = {
      {"a Chinese numeral", {{10, 11, "二"}}, invalid_edits},
      {"a blank", {{10, 11, " 2"}}, invalid_edits},
      {"an Arabic-Indic digit", {{10, 11, "٢"}}, invalid_edits},
      {"an empty text", {{10, 11, ""}}, invalid_edits},
      {"a pure insertion", {{10, 10, "2"}}, invalid_edits},
      {"an inverted range", {{11, 10, "2"}}, invalid_edits},
      {"a range past the end", {{10, 40, "2"}}, offsets::bad_offset},
      {"edits out of order", {{10, 11, "2"}, {1, 2, "1"}}, offsets::bad_offset},
  };
  for (const Case& refused : cases) {
    SCOPED_TRACE(refused.name);
    std::vector<model::Chapter> plan = book_plan();
    plan[0].edits = refused.edits;
    EXPECT_THAT(tidy("Book", plan), FailsWith(refused.error));
    expect_book_unchanged();
    EXPECT_TRUE(batches().empty());
  }
}

TEST_F(TidyLibrary, RefusesAReadOnlyDocumentADocumentAsFolderAndAnUnknownRoot) {
  write_book();
  // A document path is not a folder, and the unknown root is refused before any document is read.
  EXPECT_THAT(tidy("Book/c.md", {}), FailsWith("NOT_FOLDER"));
  EXPECT_THAT(apply_folder_tidy(workspace, {"elsewhere", ""}, {}), FailsWith(library::unknown_root));

  ASSERT_EQ(::chmod(at("Book/a.md").c_str(), 0444), 0);
  // One read-only document with edits stops the whole tidy before any batch exists.
  EXPECT_THAT(tidy("Book", book_plan()), FailsWith(files::read_only));
  expect_book_unchanged();
  EXPECT_TRUE(batches().empty());

  // A read-only document without edits is not written, so it does not stop
  // the others.
  std::vector<model::Chapter> plan = book_plan();
  plan[1].edits.clear();
  ASSERT_THAT(tidy("Book", plan), Succeeds());
  EXPECT_EQ(testing::read_bytes(at("Book/a.md")), book[1].old_bytes);
  EXPECT_EQ(testing::read_bytes(at("Book/c.md")), book[0].new_bytes);
  // The backup then holds only the two documents that were written.
  expect_backup_of(only_batch(*this), {book[0], book[2]});
}

TEST_F(TidyLibrary, AHistoryFolderThatIsALinkIsRefused) {
  write_book();
  const fs::path elsewhere = folder / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(elsewhere, history());
  // A linked history folder is refused, and nothing lands in the folder it leads to.
  EXPECT_THAT(tidy("Book", book_plan()), FailsWith(errors::invalid_path));
  expect_book_unchanged();
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

// Renames before the documents' writes: one per ".gz" file and one for each
// of the two lists, all moved into the batch as new files, and the pending
// record's.
constexpr int batch_renames = 3 + 2 + 1;

TEST_F(TidyLibrary, WhenTheSecondWriteFailsTheFirstIsPutBackAndTheBatchStays) {
  write_book();
  std::expected<void, std::string> result;
  {
    // Rename number batch_renames + 2 is the eighth: the batch's six renames, then the first
    // document's write, then the second's.
    testing::ScopedFailure second_write(Operation::rename, batch_renames + 2, EIO);
    result = tidy("Book", book_plan());
  }
  // The error is the second document's failed persist; the first document was put back, and the
  // batch stays.
  EXPECT_THAT(result, FailsWith(std::string(files::persist_failed_prefix) + errors::io_error_text(EIO)));
  expect_book_unchanged();
  expect_backup_of(only_batch(*this), book);
  expect_no_temporary_files();
}

TEST_F(TidyLibrary, WhenADocumentCannotBePutBackRecoveryIsRequiredAndTheBatchKeepsItsOldBytes) {
  write_book();
  std::expected<void, std::string> result;
  {
    testing::ScopedFailure second_write(Operation::rename, batch_renames + 2, EIO);
    // Permissions are set once per document write: the two writes, then the
    // first document's way back.
    testing::ScopedFailure putting_back(Operation::set_permissions, 3, EIO);
    result = tidy("Book", book_plan());
  }
  EXPECT_THAT(result, FailsWith(recovery_required));
  // c.md could not be put back, so it keeps the new bytes, while the others were never written.
  EXPECT_EQ(testing::read_bytes(at("Book/c.md")), book[0].new_bytes);
  EXPECT_EQ(testing::read_bytes(at("Book/a.md")), book[1].old_bytes);
  EXPECT_EQ(testing::read_bytes(at("Book/Part/b.md")), book[2].old_bytes);
  expect_backup_of(only_batch(*this), book);

  // The pending record stays, so the next settling puts the document back.
  ASSERT_THAT(settle_interrupted_tidy(workspace, "managed"), Succeeds());
  // After settling, the record is gone and the batch stays.
  expect_book_unchanged();
  EXPECT_FALSE(fs::exists(pending_record()));
  expect_backup_of(only_batch(*this), book);
}

// A tidy killed right before its second document's write: the first
// document is renumbered, the others are not, and the pending record names
// the batch.
void kill_between_two_writes(BookShelf& shelf) {
  // The crash lands on the eighth rename, the second document's write.
  testing::InjectedCrash killed(Operation::rename, batch_renames + 2);
  const std::vector<model::Chapter> plan = shelf.book_plan();
  killed([&] { (void)shelf.tidy("Book", plan); });
  ASSERT_TRUE(killed.fired());
  ASSERT_EQ(testing::read_bytes(shelf.at("Book/c.md")), book[0].new_bytes);
  ASSERT_TRUE(fs::exists(shelf.pending_record()));
}

TEST_F(TidyLibrary, SettlingAKilledTidyLeavesADocumentTheWriterChangedSince) {
  write_book();
  kill_between_two_writes(*this);
  const std::string written_since = "第2章 起\n改过的正文\n";
  // c.md is written over after the crash, so it no longer holds the bytes the tidy wrote.
  testing::write_bytes(at("Book/c.md"), written_since);

  ASSERT_THAT(settle_interrupted_tidy(workspace, "managed"), Succeeds());
  // Settling leaves the newer bytes alone rather than restoring the backup over them.
  EXPECT_EQ(testing::read_bytes(at("Book/c.md")), written_since);
  EXPECT_EQ(testing::read_bytes(at("Book/a.md")), book[1].old_bytes);
  EXPECT_EQ(testing::read_bytes(at("Book/Part/b.md")), book[2].old_bytes);
  EXPECT_FALSE(fs::exists(pending_record()));
  expect_backup_of(only_batch(*this), book);
  expect_no_temporary_files();
}

TEST_F(TidyLibrary, ADamagedBackupIsNeverWrittenAndKeepsTheRecord) {
  write_book();
  kill_between_two_writes(*this);
  // 0.gz is the first document's backup, the one settling would need to restore c.md.
  const fs::path backup = only_batch(*this) / "0.gz";
  const std::string compressed = testing::read_bytes(backup);
  // Cutting the last four bytes damages the gzip trailer, so the backup cannot be read whole.
  testing::write_bytes(backup, compressed.substr(0, compressed.size() - 4));

  EXPECT_THAT(settle_interrupted_tidy(workspace, "managed"), FailsWith(recovery_required));
  // While the record stands, a new tidy is refused as well.
  EXPECT_THAT(tidy("Book", book_plan()), FailsWith(recovery_required));
  EXPECT_EQ(testing::read_bytes(at("Book/c.md")), book[0].new_bytes);
  EXPECT_TRUE(fs::exists(pending_record()));
}

// Batches without a pending record are the writer's: settling never reads
// them, whatever the documents hold; a record that names no batch is
// dropped alone.
TEST_F(TidyLibrary, SettlingTouchesNoBatchThatNoRecordNames) {
  write_book();
  ASSERT_THAT(tidy("Book", book_plan()), Succeeds());
  const fs::path batch = only_batch(*this);
  const std::vector<std::string> batch_files = testing::folder_names(batch);
  const std::optional<std::string> records[] = {
      std::nullopt, "", "{}", R"({"batch":"../../Book"})", R"({"batch":"batch-Gone12"})"};
  for (const std::optional<std::string>& record : records) {
    SCOPED_TRACE(record.value_or("no record"));
    // In the first pass nothing is written, so settling meets only the earlier tidy's state.
    if (record) testing::write_bytes(pending_record(), *record);
    ASSERT_THAT(settle_interrupted_tidy(workspace, "managed"), Succeeds());
    for (const BookDocument& document : book) EXPECT_EQ(testing::read_bytes(at(document.rel)), document.new_bytes);
    // The batch's entries and the history folder stay the same after each pass.
    EXPECT_EQ(testing::folder_names(batch), batch_files);
    EXPECT_EQ(testing::folder_names(history()), std::vector<std::string>{batch.filename().string()});
  }
}

// "第9章 一\n第123章\n": the first number grows by one digit, the second
// shrinks by two.
const BookDocument solo = {"Solo/1.md", "第9章 一\n第123章\n", {{1, 2, "10"}, {7, 10, "4"}}, "第10章 一\n第4章\n"};

// Builds a stored typesetting entry for one revision, with size and indent bands and the title
// line on.
model::Stored styled(std::string revision, std::vector<model::Band> sizes, std::vector<model::Band> indents) {
  return {.revision = std::move(revision),
          .styles = {{model::StyleKind::size, std::move(sizes)}, {model::StyleKind::indent, std::move(indents)}},
          .title_line = true};
}

TEST_F(TidyLibrary, StyleRangesOfTheReadContentFollowTheEdits) {
  write_document(solo.rel, solo.old_bytes);
  write_document("Solo/2.md", "第2章\n");
  model::Manifest manifest = materials().manifest;
  // Solo's bands are stored under its read revision, and Solo/2.md's under another revision, so
  // only Solo's should follow the edits.
  manifest.typography = {
      {solo.rel, styled(text::content_revision(solo.old_bytes),
                        {{0, 1, 1.0}, {1, 3, 2.0}, {2, 5, 3.0}, {8, 11, 4.0}, {8, 9, 5.0}}, {{8, 9, 6.0}})},
      {"Solo/2.md", styled("another revision", {{0, 1, 7.0}}, {})},
  };
  replace_manifest(manifest);

  // Offsets count characters here: in "第9章 一\n第123章\n" the 9 lies at 1..2 and the 123 at 7..10.
  // The first edit shifts later text by +1, and the second shifts what follows it by a further −2.
  ASSERT_THAT(tidy("Solo", {chapter(solo.rel, solo.edits), chapter("Solo/2.md", {{1, 2, "3"}})}), Succeeds());
  EXPECT_EQ(testing::read_bytes(at(solo.rel)), solo.new_bytes);

  const model::Typography typography = materials().manifest.typography;
  // Traced: {2,5} lies after the grown number and becomes {3,6}. {8,11} starts inside 123, which
  // now spans 8..9, so it starts there, and its end moves by +1−2 to 10. {8,9} and the indent band
  // lie wholly inside 123 and are dropped.
  const model::Stored expected = styled(text::content_revision(solo.new_bytes),
                                        {
                                            {0, 1, 1.0},   // ends where a number begins
                                            {1, 4, 2.0},   // begins where a number begins
                                            {3, 6, 3.0},   // after the number that grew
                                            {8, 10, 4.0},  // begins strictly inside a number
                                                           // {8, 9} lay strictly inside one
                                        },
                                        {});
  // The entry also takes the new content's revision.
  EXPECT_EQ(typography.at(solo.rel), expected);
  // The entry of Solo/2.md, stored under another revision, is kept as it was.
  EXPECT_EQ(typography.at("Solo/2.md"), manifest.typography.at("Solo/2.md"));
}

TEST_F(TidyLibrary, WhenTheManifestCannotBeSavedEveryDocumentIsPutBack) {
  write_book();
  model::Manifest manifest = materials().manifest;
  // A style band for c.md under its read revision makes the tidy save the manifest after the
  // documents.
  manifest.typography = {{"Book/c.md", styled(text::content_revision(book[0].old_bytes), {{11, 12, 1.0}}, {})}};
  replace_manifest(manifest);
  const std::string manifest_bytes = testing::read_bytes(manifest_file());

  std::expected<void, std::string> result;
  {
    // The tenth rename is the manifest's: six for the batch, three for the documents, then one
    // more.
    testing::ScopedFailure manifest_save(Operation::rename, batch_renames + 3 + 1, EIO);
    result = tidy("Book", book_plan());
  }
  EXPECT_THAT(result, FailsStartingWith(files::persist_failed_prefix));
  // All three written documents are put back, and the stored manifest is unchanged.
  expect_book_unchanged();
  EXPECT_EQ(testing::read_bytes(manifest_file()), manifest_bytes);
  expect_backup_of(only_batch(*this), book);
}

}  // namespace
}  // namespace penwick::folder_tidy
