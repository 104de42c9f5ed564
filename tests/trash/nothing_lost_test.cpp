// Trashing and restoring move the writer's manuscripts: whatever single
// file-system step fails, every document must still be where the writer can
// reach it, and the manifest must agree with the disk.
#include <algorithm>
#include <cerrno>
#include <functional>

#include "errors/errors.hpp"
#include "trash/trash.hpp"
#include "trash/trash_fixture.hpp"

namespace penwick::trash {
namespace {

using platform::Operation;
using testing::FailsWith;
using testing::Succeeds;

// Runs `attempt` on a fresh library from `prepare` with the nth call of each
// operation kind failing, n = 1, 2, ... until the attempt no longer reaches
// it, and hands every outcome to `check` with the manifest's bytes from before.
template <typename Result>
void for_each_failing_step(const std::function<void(SmallLibrary&)>& prepare,
                           const std::function<Result(SmallLibrary&)>& attempt,
                           const std::function<void(SmallLibrary&, const Result&, const std::string&)>& check) {
  testing::sweep_injected_failures([&](testing::InjectedFailure& failure) {
    SmallLibrary shelf;
    prepare(shelf);
    const std::string manifest_before = testing::read_bytes(shelf.manifest_file());
    const Result result = failure([&] { return attempt(shelf); });
    check(shelf, result, manifest_before);
  });
}

void write_book(SmallLibrary& shelf) {
  shelf.write_document("Book/Part 1/Chapter.md", "chapter");
  shelf.write_document("Book/Notes.md", "notes");
  model::Manifest manifest = shelf.manifest();
  manifest.order = {{"", {"Book"}}, {"Book", {"Part 1", "Notes.md"}}};
  manifest.tags = {{"Book/Notes.md", {"idea"}}};
  shelf.replace_manifest(manifest);
}

void expect_book_at(const fs::path& book) {
  EXPECT_EQ(testing::read_bytes(book / "Part 1/Chapter.md"), "chapter");
  EXPECT_EQ(testing::read_bytes(book / "Notes.md"), "notes");
}

TEST(NothingLost, TrashingAFolder) {
  for_each_failing_step<std::expected<void, std::string>>(
      write_book, [](SmallLibrary& shelf) { return move_to_trash(shelf.workspace, shelf.item("Book")); },
      [](SmallLibrary& shelf, const std::expected<void, std::string>& result, const std::string& manifest_before) {
        if (result) {
          expect_book_at(shelf.trash_folder() / "Book");
          EXPECT_EQ(shelf.manifest().trash, (TrashMap{{"Book", "Book"}}));
          EXPECT_FALSE(fs::exists(shelf.at("Book")));
          return;
        }
        expect_book_at(shelf.at("Book"));
        EXPECT_EQ(testing::read_bytes(shelf.manifest_file()), manifest_before);
        EXPECT_TRUE(!fs::exists(shelf.trash_folder()) || fs::is_empty(shelf.trash_folder()));
      });
}

// The chapter lies in the trash and its parent folders are gone.
void trash_chapter(SmallLibrary& shelf) {
  write_book(shelf);
  ASSERT_THAT(move_to_trash(shelf.workspace, shelf.item("Book/Part 1/Chapter.md")), Succeeds());
  ASSERT_THAT(move_to_trash(shelf.workspace, shelf.item("Book")), Succeeds());
}

TEST(NothingLost, RestoringIntoMissingFolders) {
  for_each_failing_step<std::expected<model::Item, std::string>>(
      trash_chapter,
      [](SmallLibrary& shelf) { return restore_from_trash(shelf.workspace, "managed", "Chapter.md"); },
      [](SmallLibrary& shelf, const std::expected<model::Item, std::string>& result,
         const std::string& manifest_before) {
        EXPECT_EQ(testing::read_bytes(shelf.trash_folder() / "Book/Notes.md"), "notes");
        if (result) {
          EXPECT_EQ(result->rel, "Book/Part 1/Chapter.md");
          EXPECT_EQ(testing::read_bytes(shelf.at("Book/Part 1/Chapter.md")), "chapter");
          EXPECT_EQ(shelf.manifest().trash, (TrashMap{{"Book", "Book"}}));
          return;
        }
        EXPECT_EQ(testing::read_bytes(shelf.trash_folder() / "Chapter.md"), "chapter");
        EXPECT_EQ(testing::read_bytes(shelf.manifest_file()), manifest_before);
        EXPECT_FALSE(fs::exists(shelf.at("Book/Part 1/Chapter.md")));
      });
}

TEST(NothingLost, RestoringAFolder) {
  for_each_failing_step<std::expected<model::Item, std::string>>(
      [](SmallLibrary& shelf) {
        write_book(shelf);
        ASSERT_THAT(move_to_trash(shelf.workspace, shelf.item("Book")), Succeeds());
      },
      [](SmallLibrary& shelf) { return restore_from_trash(shelf.workspace, "managed", "Book"); },
      [](SmallLibrary& shelf, const std::expected<model::Item, std::string>& result,
         const std::string& manifest_before) {
        if (result) {
          expect_book_at(shelf.at("Book"));
          EXPECT_EQ(shelf.manifest().tags, (model::TagLists{{"Book/Notes.md", {"idea"}}}));
          EXPECT_TRUE(shelf.manifest().trash.empty());
          return;
        }
        expect_book_at(shelf.trash_folder() / "Book");
        EXPECT_EQ(testing::read_bytes(shelf.manifest_file()), manifest_before);
        EXPECT_FALSE(fs::exists(shelf.at("Book")));
      });
}

// ---- Kills ----

// What every document of the library holds, wherever it lies outside
// ".novel", sorted.
std::vector<std::string> documents_in_tree(const SmallLibrary& shelf) {
  std::vector<std::string> documents;
  for (auto entry = fs::recursive_directory_iterator(shelf.library_folder()); entry != fs::end(entry); ++entry) {
    if (entry->path().filename() == ".novel") entry.disable_recursion_pending();
    if (entry->is_regular_file() && entry->path().extension() == ".md") {
      documents.push_back(testing::read_bytes(entry->path()));
    }
  }
  std::ranges::sort(documents);
  return documents;
}

// After a process was killed anywhere in a trash operation, the writer's
// view of the trash names only entries in the trash folder and is what the
// recovery then saves (leaving no temporary file beside the manifest), and
// restoring every key shown brings the whole book back into the tree with
// its tags, the chapter in its own place.
void expect_recovered(SmallLibrary& shelf) {
  auto shown = load_materials(shelf.workspace, "managed");
  ASSERT_THAT(shown, Succeeds());
  const TrashMap trash = shown->manifest.trash;
  for (const auto& [key, rel] : trash) EXPECT_TRUE(fs::exists(shelf.trash_folder() / key)) << key;
  ASSERT_THAT(recover_trash(shelf.root()), Succeeds());
  EXPECT_EQ(shelf.manifest().trash, trash);
  for (const auto& [key, rel] : trash) {
    ASSERT_THAT(restore_from_trash(shelf.workspace, "managed", key), Succeeds()) << key;
  }
  EXPECT_EQ(documents_in_tree(shelf), (std::vector<std::string>{"chapter", "notes"}));
  EXPECT_EQ(testing::read_bytes(shelf.at("Book/Part 1/Chapter.md")), "chapter");
  for (const std::string& name : testing::folder_names(shelf.library_folder() / ".novel")) {
    EXPECT_FALSE(name.starts_with(".penwick-tmp-")) << name;
  }
  const model::TagLists tags = shelf.manifest().tags;
  EXPECT_TRUE(std::ranges::any_of(tags, [](const auto& entry) {
    return entry.first.ends_with("Notes.md") && entry.second == std::vector<std::string>{"idea"};
  }));
}

TEST(KilledAtAnyStep, TrashingAFolder) {
  testing::sweep_crashes([](testing::InjectedCrash& crash) {
    SmallLibrary shelf;
    write_book(shelf);
    crash([&] { (void)move_to_trash(shelf.workspace, shelf.item("Book/Part 1")); });
    expect_recovered(shelf);
  });
}

TEST(KilledAtAnyStep, RestoringIntoMissingFolders) {
  testing::sweep_crashes([](testing::InjectedCrash& crash) {
    SmallLibrary shelf;
    trash_chapter(shelf);
    crash([&] { (void)restore_from_trash(shelf.workspace, "managed", "Chapter.md"); });
    expect_recovered(shelf);
  });
}

// A manifest that cannot be saved (read-only by its mode bits) after the
// entry has moved: the entry goes back and the answer is the save's error.
class FailingSave : public TrashTest {
 protected:
  void make_manifest_read_only() const { fs::permissions(manifest_file(), fs::perms::owner_read); }
};

TEST_F(FailingSave, TrashingMovesTheEntryBack) {
  write_book(*this);
  const std::string before = testing::read_bytes(manifest_file());
  make_manifest_read_only();
  EXPECT_THAT(move_to_trash(workspace, item("Book")), FailsWith("READ_ONLY"));
  expect_book_at(at("Book"));
  EXPECT_TRUE(fs::is_empty(trash_folder()));
  EXPECT_EQ(testing::read_bytes(manifest_file()), before);
}

TEST_F(FailingSave, RestoringMovesTheEntryBackAndKeepsTheNewParents) {
  trash_chapter(*this);
  const std::string before = testing::read_bytes(manifest_file());
  make_manifest_read_only();
  EXPECT_THAT(restore_from_trash(workspace, "managed", "Chapter.md"), FailsWith("READ_ONLY"));
  EXPECT_EQ(testing::read_bytes(trash_folder() / "Chapter.md"), "chapter");
  EXPECT_TRUE(fs::is_empty(at("Book/Part 1")));
  EXPECT_EQ(testing::read_bytes(manifest_file()), before);
}

TEST_F(FailingSave, AnInjectedFailureOfTheManifestsRenameIsTheAnswer) {
  write_book(*this);
  const std::string before = testing::read_bytes(manifest_file());
  // The step record's rename comes first, then the manifest's; the entry
  // moves only after them.
  testing::ScopedFailure failure(Operation::rename, 2, EIO);
  EXPECT_THAT(move_to_trash(workspace, item("Book")),
              FailsWith("failed to persist temporary file: " + errors::io_error_text(EIO)));
  expect_book_at(at("Book"));
  EXPECT_TRUE(fs::is_empty(trash_folder()));
  EXPECT_EQ(testing::read_bytes(manifest_file()), before);
}

}  // namespace
}  // namespace penwick::trash
