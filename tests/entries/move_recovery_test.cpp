// Settling a move between roots whose process was killed once the copy stood
// in the target root, after the writer or another program changed something
// in between.
#include <chrono>
#include <functional>

#include "entries/entries.hpp"
#include "entries/pending_move.hpp"
#include "support/test_support.hpp"
#include "two_roots.hpp"

namespace penwick::entries {
namespace {

using testing::FailsWith;
using testing::Succeeds;

const Snapshot book_files{
    {"Intro.md", "intro"}, {"Part", "/"}, {"Part/Ch.md", "chapter"}, {"cover.png", "png"}};
const model::TagLists book_tags{{"Book", {"b"}}, {"Book/Part/Ch.md", {"c"}}};

// The library's "Book", with its tags, caught by a kill while moving into
// the peer's "Dest": the copy stands there, nothing else of the move is done.
void interrupt_book_move(const TwoRoots& roots) {
  roots.write("managed", "Book/Part/Ch.md", "chapter");
  roots.write("managed", "Book/Intro.md", "intro");
  roots.write("managed", "Book/cover.png", "png");
  model::Manifest manifest;
  manifest.order = {{"", {"Book"}}, {"Book", {"Part", "Intro.md"}}};
  manifest.tags = book_tags;
  roots.store_manifest("managed", manifest);
  roots.make_folder(peer_root, "Dest");
  kill_move_once_copied(roots, {"managed", "Book"}, {std::string(peer_root), "Dest"});
}

bool record_left(const TwoRoots& roots) { return fs::exists(pending_moves_folder(roots.library)); }

// Rewrites the file with bytes of the same length and a later time.
void rewrite_later(const fs::path& file, std::string_view bytes) {
  const auto modified = fs::last_write_time(file);
  testing::write_bytes(file, bytes);
  fs::last_write_time(file, modified + std::chrono::seconds(1));
}

void remove_staging_folders(const fs::path& folder) {
  for (const std::string& name : testing::folder_names(folder)) {
    if (name.starts_with(move_staging_prefix)) fs::remove_all(folder / name);
  }
}

TEST(InterruptedMove, IsFinishedOnlyWhenNeitherTwinChangedAndNeverLosesOne) {
  enum class Outcome { finished, both_kept, source_kept };
  struct Case {
    std::string_view meanwhile;
    std::function<void(TwoRoots&)> change;
    Outcome outcome;
  };
  const Case cases[] = {
      {"nothing", [](TwoRoots&) {}, Outcome::finished},
      {"the copy edited", [](TwoRoots& r) { r.write(peer_root, "Dest/Book/Intro.md", "intro, edited"); },
       Outcome::both_kept},
      {"the source edited", [](TwoRoots& r) { r.write("managed", "Book/Part/Ch.md", "chapter, edited"); },
       Outcome::both_kept},
      {"a document added to the source", [](TwoRoots& r) { r.write("managed", "Book/New.md", "new"); },
       Outcome::both_kept},
      // Files that are not documents are known by length and time, unread.
      {"the source's cover rewritten", [](TwoRoots& r) { rewrite_later(r.library / "Book/cover.png", "PNG"); },
       Outcome::both_kept},
      {"the copy's cover rewritten", [](TwoRoots& r) { r.write(peer_root, "Dest/Book/cover.png", "PNG!"); },
       Outcome::both_kept},
      // Only the move's own staging folder shows that the copy is the move's.
      {"the staging folder gone", [](TwoRoots& r) { remove_staging_folders(r.peer / "Dest"); }, Outcome::both_kept},
      {"the copy removed", [](TwoRoots& r) { fs::remove_all(r.peer / "Dest/Book"); }, Outcome::source_kept},
      {"the target root unmounted", [](TwoRoots& r) { r.workspace.settings.external.clear(); },
       Outcome::source_kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meanwhile);
    testing::TempFolder folder;
    TwoRoots roots(folder.path());
    interrupt_book_move(roots);
    c.change(roots);
    const Snapshot source_before = content_of(roots.library / "Book");
    const Snapshot copy_before = content_of(roots.peer / "Dest/Book");

    settle_every_root(roots);

    const model::Manifest source = roots.manifest("managed");
    EXPECT_FALSE(record_left(roots));
    // A folder no longer mounted is no longer the program's to tidy.
    if (!roots.workspace.settings.external.empty()) {
      EXPECT_THAT(testing::folder_names(roots.peer / "Dest"),
                  ::testing::Each(::testing::Not(::testing::StartsWith(move_staging_prefix))));
    }
    switch (c.outcome) {
      case Outcome::finished:
        EXPECT_FALSE(fs::exists(roots.library / "Book"));
        EXPECT_EQ(content_of(roots.library / ".novel/trash/Book"), book_files);
        EXPECT_EQ(content_of(roots.peer / "Dest/Book"), book_files);
        EXPECT_EQ(roots.manifest(peer_root).tags,
                  (model::TagLists{{"Dest/Book", {"b"}}, {"Dest/Book/Part/Ch.md", {"c"}}}));
        break;
      case Outcome::both_kept:
        EXPECT_EQ(content_of(roots.library / "Book"), source_before);
        EXPECT_EQ(content_of(roots.peer / "Dest/Book"), copy_before);
        EXPECT_EQ(source.tags, book_tags);
        EXPECT_THAT(source.trash, ::testing::IsEmpty());
        break;
      case Outcome::source_kept:
        EXPECT_EQ(content_of(roots.library / "Book"), book_files);
        EXPECT_EQ(source.tags, book_tags);
        EXPECT_THAT(source.trash, ::testing::IsEmpty());
        break;
    }
  }
}

// A drive that is only away now holds the copy still: the move is settled
// once it is back.
TEST(InterruptedMove, WaitsForAnUnreachableTargetRoot) {
  testing::TempFolder folder;
  TwoRoots roots(folder.path());
  interrupt_book_move(roots);
  roots.workspace.reachable.insert_or_assign(std::string(peer_root), false);
  EXPECT_THAT(settle_interrupted_moves(roots.workspace, "managed"), FailsWith("ACCESS"));
  EXPECT_TRUE(record_left(roots));
  EXPECT_EQ(content_of(roots.library / "Book"), book_files);

  roots.workspace.reachable.insert_or_assign(std::string(peer_root), true);
  EXPECT_THAT(settle_interrupted_moves(roots.workspace, "managed"), Succeeds());
  EXPECT_FALSE(record_left(roots));
  EXPECT_FALSE(fs::exists(roots.library / "Book"));
  EXPECT_EQ(content_of(roots.peer / "Dest/Book"), book_files);
}

// Renaming the copy before anything settled the move would leave the source
// behind as a twin nobody recognises: the rename settles first.
TEST(InterruptedMove, IsSettledBeforeTheNextMove) {
  testing::TempFolder folder;
  TwoRoots roots(folder.path());
  interrupt_book_move(roots);
  ASSERT_THAT(rename_entry(roots.workspace, {std::string(peer_root), "Dest/Book"}, "Novel"), Succeeds());
  EXPECT_FALSE(fs::exists(roots.library / "Book"));
  EXPECT_EQ(content_of(roots.peer / "Dest/Novel"), book_files);
  EXPECT_EQ(roots.manifest(peer_root).tags.at("Dest/Novel/Part/Ch.md"), std::vector<std::string>{"c"});
  EXPECT_FALSE(record_left(roots));
}

// Killed while the target manifest was being written, its temporary file
// left in the peer's ".novel"; the copy is edited before the next settling,
// which keeps both and leaves nothing of the move behind.
TEST(InterruptedMove, LeavesNoTemporaryFileOfItsOwnWhenBothStay) {
  testing::TempFolder folder;
  TwoRoots roots(folder.path());
  roots.write("managed", "Book/Intro.md", "intro");
  roots.make_folder(peer_root, "Dest");
  // The record's rename, the copy's, then the target manifest's.
  testing::InjectedCrash crash(platform::Operation::rename, 3);
  crash([&] { (void)move_entry(roots.workspace, {"managed", "Book"}, {std::string(peer_root), "Dest"}, {}, {}); });
  ASSERT_TRUE(crash.fired());
  ASSERT_THAT(testing::folder_names(roots.peer / ".novel"), ::testing::Contains(::testing::StartsWith(".penwick-tmp-")));
  roots.write(peer_root, "Dest/Book/Intro.md", "intro, edited");

  settle_every_root(roots);
  EXPECT_EQ(testing::read_bytes(roots.library / "Book/Intro.md"), "intro");
  EXPECT_EQ(testing::read_bytes(roots.peer / "Dest/Book/Intro.md"), "intro, edited");
  EXPECT_THAT(testing::folder_names(roots.peer / ".novel"), ::testing::Each(::testing::Not(::testing::StartsWith(".penwick-tmp-"))));
  EXPECT_EQ(testing::folder_names(roots.peer / "Dest"), std::vector<std::string>{"Book"});
  EXPECT_FALSE(record_left(roots));
}

}  // namespace
}  // namespace penwick::entries
