// A move fails at each file-system step in turn (the nth call of one kind of
// operation, n = 1, 2, ... until the move no longer reaches the nth call), or
// its process is killed there. After every run the writer's documents must be
// whole where the writer can reach them, and the manifests must describe what
// is on disk.
#include <cerrno>

#include "entries/entries.hpp"
#include "trash/trash.hpp"
#include "support/test_support.hpp"
#include "two_roots.hpp"

namespace penwick::entries {
namespace {

using platform::Operation;

// The folder "Book" as the writer made it.
const Snapshot book{{"Intro.md", "intro"}, {"Part", "/"}, {"Part/Ch.md", "chapter"}};

void build_book_library(const TwoRoots& roots) {
  roots.write("managed", "Book/Part/Ch.md", "chapter");
  roots.write("managed", "Book/Intro.md", "intro");
  roots.write("managed", "Shelf/First.md", "first");
  model::Manifest manifest;
  manifest.order = {{"", {"Shelf", "Book"}}, {"Book", {"Part", "Intro.md"}}};
  manifest.tags = {{"Book", {"b"}}, {"Book/Part/Ch.md", {"c"}}};
  manifest.typography = {{"Book/Part/Ch.md", model::Stored{.revision = "r", .styles = {}, .title_line = true}}};
  roots.store_manifest("managed", manifest);
}

// Every key of the manifest's maps names an entry that exists below `root`.
void expect_keys_on_disk(const model::Manifest& manifest, const fs::path& root) {
  for (const auto& [rel, tags] : manifest.tags) EXPECT_TRUE(fs::exists(root / rel)) << rel;
  for (const auto& [rel, stored] : manifest.typography) EXPECT_TRUE(fs::exists(root / rel)) << rel;
  for (const auto& [rel, names] : manifest.order) EXPECT_TRUE(fs::exists(root / rel)) << rel;
}

TEST(NothingLost, MoveWithinARoot) {
  testing::sweep_injected_failures([](testing::InjectedFailure& failure) {
    testing::TempFolder folder;
    TwoRoots roots(folder.path());
    build_book_library(roots);
    const Snapshot before = snapshot(roots.library);

    auto moved = failure([&] {
      return move_entry(roots.workspace, {"managed", "Book"}, {"managed", "Shelf"}, std::nullopt, std::nullopt);
    });

    if (moved) {
      EXPECT_EQ(snapshot(roots.library / "Shelf/Book"), book);
      EXPECT_FALSE(fs::exists(roots.library / "Book"));
      const model::Manifest manifest = roots.manifest("managed");
      EXPECT_EQ(manifest.tags.at("Shelf/Book/Part/Ch.md"), std::vector<std::string>{"c"});
      expect_keys_on_disk(manifest, roots.library);
    } else {
      // Back where it was, the manifest untouched, no temporary file left.
      EXPECT_EQ(snapshot(roots.library), before) << moved.error();
    }
  });
}

// The move's staging folders, each with what it holds.
Snapshot staging_folders(const fs::path& folder) {
  Snapshot staged;
  for (const auto& [rel, bytes] : snapshot(folder)) {
    if (rel.starts_with(move_staging_prefix)) staged[rel] = bytes;
  }
  return staged;
}

// The path named by a "MOVE_COPY_RETAINED" answer.
std::optional<fs::path> retained_copy(std::string_view error) {
  const std::string prefix = std::string(move_copy_retained) + " ";
  const std::string_view separator = " \u00B7 ";
  if (!error.starts_with(prefix) || !error.contains(separator)) return std::nullopt;
  error.remove_prefix(prefix.size());
  return fs::path(std::string(error.substr(0, error.find(separator))));
}

TEST(NothingLost, MoveBetweenRoots) {
  testing::sweep_injected_failures([](testing::InjectedFailure& failure) {
    testing::TempFolder folder;
    TwoRoots roots(folder.path());
    build_book_library(roots);
    roots.write(peer_root, "Dest/Other.md", "other");
    model::Manifest peer_manifest;
    peer_manifest.order = {{"Dest", {"Other.md"}}};
    roots.store_manifest(peer_root, peer_manifest);
    const Snapshot library_before = snapshot(roots.library);
    const Snapshot peer_before = snapshot(roots.peer);

    auto moved = failure([&] {
      return move_entry(roots.workspace, {"managed", "Book"}, {"peer", "Dest"}, std::nullopt, std::nullopt);
    });

    const model::Manifest source = roots.manifest("managed");
    const model::Manifest target = roots.manifest(peer_root);
    expect_keys_on_disk(source, roots.library);
    expect_keys_on_disk(target, roots.peer);
    // Removing the empty staging folder may fail; what stays is hidden and
    // holds nothing of the writer's.
    for (const auto& [rel, bytes] : staging_folders(roots.peer / "Dest")) {
      EXPECT_EQ(failure.operation(), Operation::remove) << rel;
      EXPECT_EQ(bytes, "/") << rel;
    }

    if (moved) {
      EXPECT_EQ(snapshot(roots.peer / "Dest/Book"), book);
      EXPECT_EQ(target.tags.at("Dest/Book/Part/Ch.md"), std::vector<std::string>{"c"});
      EXPECT_FALSE(fs::exists(roots.library / "Book"));
      EXPECT_EQ(snapshot(roots.library / ".novel/trash/Book"), book);
      EXPECT_EQ(source.trash.at("Book"), "Book");
    } else if (auto copy = retained_copy(moved.error())) {
      // The copy stays whole where the answer says; the source stays too.
      EXPECT_EQ(*copy, roots.peer / "Dest/Book");
      EXPECT_EQ(snapshot(*copy), book);
      EXPECT_EQ(snapshot_without(roots.library, ".novel/trash"), library_before);
      EXPECT_TRUE(snapshot(roots.library / ".novel/trash").empty());
    } else {
      EXPECT_EQ(snapshot(roots.library), library_before) << moved.error();
      EXPECT_EQ(snapshot_without(roots.peer, "Dest/" + std::string(move_staging_prefix)), peer_before)
          << moved.error();
    }
  });
}

// The regular files below `folder` whose name has a staging form.
std::vector<std::string> leftovers_below(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& [rel, bytes] : snapshot(folder)) {
    const std::string name = fs::path(rel).filename().string();
    if (name.starts_with(".tmp") || name.starts_with(move_staging_prefix)) found.push_back(rel);
  }
  return found;
}

// A process killed at any step of a move between roots: once the program
// works on those folders again, both chapters are where the writer finds them
// (in either root, or in the source's trash and restorable), every manifest
// key names something on disk, and the killed move left nothing behind.
TEST(KilledAtAnyStep, MoveBetweenRoots) {
  testing::sweep_crashes([](testing::InjectedCrash& crash) {
    testing::TempFolder folder;
    TwoRoots roots(folder.path());
    build_book_library(roots);
    roots.make_folder(peer_root, "Dest");
    crash([&] {
      (void)move_entry(roots.workspace, {"managed", "Book"}, {"peer", "Dest"}, std::nullopt, std::nullopt);
    });

    // The writer's view of the source's trash, then the recovery the next
    // trash operation there runs first.
    auto shown = trash::load_materials(roots.workspace, "managed");
    ASSERT_THAT(shown, testing::Succeeds());
    ASSERT_THAT(trash::recover_trash(roots.context("managed")), testing::Succeeds());
    for (const auto& [key, rel] : shown->manifest.trash) {
      ASSERT_THAT(trash::restore_from_trash(roots.workspace, "managed", key), testing::Succeeds()) << key;
    }
    ASSERT_THAT(create_document(roots.workspace, {"peer", "Dest"}, "Next.md"), testing::Succeeds());
    expect_keys_on_disk(roots.manifest("managed"), roots.library);
    expect_keys_on_disk(roots.manifest(peer_root), roots.peer);
    EXPECT_THAT(leftovers_below(roots.library), ::testing::IsEmpty());
    EXPECT_THAT(leftovers_below(roots.peer), ::testing::IsEmpty());

    const Snapshot source = snapshot(roots.library / "Book");
    const Snapshot target = snapshot(roots.peer / "Dest/Book");
    EXPECT_TRUE(source == book || target == book) << "the book is whole in neither root";
  });
}

}  // namespace
}  // namespace penwick::entries
