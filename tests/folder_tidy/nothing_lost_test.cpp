// A folder tidy fails at each file-system step in turn (the nth call of one
// kind of operation, n = 1, 2, ... until the tidy makes no nth call), or its
// process is killed there. After a failure each document holds either its old
// or its new bytes as the answer says, the manifest is untouched unless the
// tidy succeeded, and a batch that exists holds every old document. After a
// kill, once the interrupted tidy is settled, the folder is wholly old or
// wholly new, typesetting included, and nothing of the killed run is left.
#include <algorithm>
#include <cerrno>

#include "folder_tidy/tidy_library.hpp"
#include "model/typesetting.hpp"
#include "text/revision.hpp"

namespace penwick::folder_tidy {
namespace {

using platform::Operation;

// "Book" with a typesetting record for its first document, so that the
// manifest is written too.
void write_styled_book(const BookShelf& shelf) {
  shelf.write_book();
  model::Manifest manifest = shelf.materials().manifest;
  manifest.typography = {
      {"Book/c.md", {.revision = text::content_revision(book[0].old_bytes), .styles = {}, .title_line = true}}};
  shelf.replace_manifest(manifest);
}

void expect_whole_after(const BookShelf& shelf, const std::expected<void, std::string>& result,
                        const std::string& manifest_before) {
  EXPECT_FALSE(fs::exists(shelf.pending_record()));
  if (result) {
    for (const BookDocument& document : book)
      EXPECT_EQ(testing::read_bytes(shelf.at(document.rel)), document.new_bytes);
    EXPECT_EQ(shelf.materials().manifest.typography.at("Book/c.md").revision,
              text::content_revision(book[0].new_bytes));
    expect_backup_of(only_batch(shelf), book);
    return;
  }
  shelf.expect_book_unchanged();
  EXPECT_EQ(testing::read_bytes(shelf.manifest_file()), manifest_before);
  if (!shelf.batches().empty()) expect_backup_of(only_batch(shelf), book);
  shelf.expect_no_temporary_files();
}

TEST(NothingLost, FolderTidy) {
  testing::sweep_injected_failures([](testing::InjectedFailure& failure) {
    BookShelf shelf;
    write_styled_book(shelf);
    const std::string manifest_before = testing::read_bytes(shelf.manifest_file());
    const std::vector<model::Chapter> plan = shelf.book_plan();
    const std::expected<void, std::string> result = failure([&] { return shelf.tidy("Book", plan); });
    expect_whole_after(shelf, result, manifest_before);
  });
}

// How many documents of "Book" hold their new bytes.
std::size_t renumbered_documents(const BookShelf& shelf) {
  return std::ranges::count_if(book, [&](const BookDocument& document) {
    return testing::read_bytes(shelf.at(document.rel)) == document.new_bytes;
  });
}

// The temporary files below the library folder, but for those that a tidy
// killed before its documents changed left in the history folder, alone or
// in a batch it left unfinished (without its list of files): the next tidy
// removes those.
std::vector<fs::path> temporary_files(const BookShelf& shelf) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(shelf.library_folder)) {
    const fs::path& path = entry.path();
    const fs::path folder = path.parent_path();
    const bool for_the_next_tidy =
        folder == shelf.history() ||
        (folder.parent_path() == shelf.history() && !fs::exists(folder / batch_files_name));
    if (path.filename().string().starts_with(".penwick-tmp-") && !for_the_next_tidy) found.push_back(path);
  }
  return found;
}

// The documents of "Book" and their typesetting record are wholly as before
// the tidy (`old`) or wholly as after it, and nothing says a tidy is pending.
void expect_whole(const BookShelf& shelf, const model::Materials& before, bool old) {
  EXPECT_EQ(renumbered_documents(shelf), old ? 0u : book.size());
  const model::Stored record = shelf.materials().manifest.typography.at("Book/c.md");
  if (old) {
    EXPECT_EQ(record, before.manifest.typography.at("Book/c.md"));
  } else {
    EXPECT_EQ(record.revision, text::content_revision(book[0].new_bytes));
  }
  EXPECT_FALSE(fs::exists(shelf.pending_record()));
  EXPECT_THAT(temporary_files(shelf), ::testing::IsEmpty());
}

TEST(KilledAtAnyStep, FolderTidy) {
  bool left_half_renumbered = false;
  testing::sweep_crashes([&](testing::InjectedCrash& crash) {
    BookShelf shelf;
    write_styled_book(shelf);
    const model::Materials before = shelf.materials();
    const std::vector<model::Chapter> plan = shelf.book_plan();
    crash([&] { (void)shelf.tidy("Book", plan); });
    const std::size_t renumbered = renumbered_documents(shelf);
    if (renumbered > 0 && renumbered < book.size()) left_half_renumbered = true;

    // As every start of the program does.
    ASSERT_THAT(settle_interrupted_tidy(shelf.workspace, "managed"), testing::Succeeds());
    const bool old = renumbered_documents(shelf) == 0;
    expect_whole(shelf, before, old);
    if (!old) return;
    // The writer renumbers again; what the killed run left in the history
    // goes, and every batch there is complete.
    ASSERT_THAT(shelf.tidy("Book", plan), testing::Succeeds());
    shelf.expect_no_temporary_files();
    for (const std::string& batch : shelf.batches()) expect_backup_of(shelf.history() / batch, book);
  });
  // Without the settling the sweep would fail: some kill falls between two
  // document writes.
  EXPECT_TRUE(left_half_renumbered);
}

// A settling killed at any step is finished by the next one. The tidy was
// killed once everything but its pending record's removal was done.
TEST(KilledAtAnyStep, SettlingAnInterruptedTidy) {
  testing::sweep_crashes([](testing::InjectedCrash& crash) {
    BookShelf shelf;
    write_styled_book(shelf);
    const model::Materials before = shelf.materials();
    const std::vector<model::Chapter> plan = shelf.book_plan();
    testing::InjectedCrash before_the_end(Operation::remove, 1);
    before_the_end([&] { (void)shelf.tidy("Book", plan); });
    ASSERT_TRUE(before_the_end.fired());
    ASSERT_EQ(renumbered_documents(shelf), book.size());
    ASSERT_EQ(shelf.materials().manifest.typography.at("Book/c.md").revision,
              text::content_revision(book[0].new_bytes));

    crash([&] { (void)settle_interrupted_tidy(shelf.workspace, "managed"); });
    ASSERT_THAT(settle_interrupted_tidy(shelf.workspace, "managed"), testing::Succeeds());
    expect_whole(shelf, before, true);
    expect_backup_of(only_batch(shelf), book);
  });
}

}  // namespace
}  // namespace penwick::folder_tidy
