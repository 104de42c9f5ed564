// A folder tidy fails at each file-system step in turn (the nth call of one
// kind of operation, n = 1, 2, ... until the tidy makes no nth call). After every
// run each document holds either its old or its new bytes as the answer
// says, the manifest is untouched unless the tidy succeeded, and a batch that
// exists holds every old document.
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

}  // namespace
}  // namespace penwick::folder_tidy
