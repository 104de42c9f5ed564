// A move fails at each file-system step in turn (the nth call of one kind of
// operation, n = 1, 2, ... until the move no longer reaches the nth call), or
// its process is killed there. After every run the writer's documents must be
// whole where the writer can reach them, and the manifests must describe what
// is on disk; after a kill, once the next run has settled it, a move between
// roots leaves its entry in one root only.
#include <cerrno>

#include "entries/entries.hpp"
#include "entries/pending_move.hpp"
#include "library/order_tags.hpp"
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
  manifest.tags = {{"Book", {"b"}}, {"Book/Intro.md", {"i"}}, {"Book/Part/Ch.md", {"c"}}};
  manifest.typography = {{"Book/Intro.md", model::Stored{.revision = "i", .styles = {}, .title_line = false}},
                         {"Book/Part/Ch.md", model::Stored{.revision = "r", .styles = {}, .title_line = true}}};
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

// The entries below `folder` whose name has a staging form.
std::vector<std::string> leftovers_below(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& [rel, bytes] : snapshot(folder)) {
    const std::string name = fs::path(rel).filename().string();
    if (name.starts_with(".penwick-tmp-") || name.starts_with(move_staging_prefix)) found.push_back(rel);
  }
  return found;
}

// The order lists, tag lists and typesetting records of the subtree of `rel`,
// keyed by their rest.
struct Subtree {
  library::ListMap order;
  library::ListMap tags;
  model::Typography typography;
  bool operator==(const Subtree&) const = default;
};

Subtree subtree_of(const model::Manifest& manifest, std::string_view rel) {
  Subtree subtree;
  library::copy_subtree(manifest.order, rel, subtree.order);
  library::copy_subtree(manifest.tags, rel, subtree.tags);
  library::copy_subtree(manifest.typography, rel, subtree.typography);
  return subtree;
}

// The library of `build_book_library` and an empty "Dest" in the peer, with
// what a move of `rel` there must keep.
struct MoveIntoPeer {
  explicit MoveIntoPeer(std::string_view moved) : rel(moved) {
    build_book_library(roots);
    roots.make_folder(peer_root, "Dest");
    original = roots.manifest("managed");
    content = content_of(roots.library / rel);
  }

  [[nodiscard]] model::Item at() const { return {"managed", rel}; }
  [[nodiscard]] model::Item to() const { return {std::string(peer_root), "Dest"}; }

  // After the move was killed and the roots were settled: the entry stands
  // whole in exactly one root outside the trash, with its metadata and its
  // place in its folder's order; a source that left went to its trash;
  // nothing of the move is left behind.
  void expect_in_one_root() const {
    const std::string name = library::rel_name(rel);
    const std::string new_rel = "Dest/" + name;
    const bool in_source = fs::exists(roots.library / rel);
    const bool in_target = fs::exists(roots.peer / new_rel);
    ASSERT_NE(in_source, in_target) << "in the source: " << in_source << ", in the target: " << in_target;
    const model::Manifest source = roots.manifest("managed");
    const model::Manifest target = roots.manifest(peer_root);
    if (in_target) {
      EXPECT_EQ(content_of(roots.peer / new_rel), content);
      EXPECT_EQ(subtree_of(target, new_rel), subtree_of(original, rel));
      EXPECT_THAT(target.order.at("Dest"), ::testing::Contains(name));
      ASSERT_EQ(source.trash.size(), 1u);
      EXPECT_EQ(source.trash.begin()->second, rel);
      EXPECT_EQ(content_of(roots.library / ".novel/trash" / source.trash.begin()->first), content);
    } else {
      EXPECT_EQ(content_of(roots.library / rel), content);
      EXPECT_EQ(source.order, original.order);
      EXPECT_EQ(source.tags, original.tags);
      EXPECT_EQ(source.typography, original.typography);
      EXPECT_THAT(source.trash, ::testing::IsEmpty());
    }
    expect_keys_on_disk(source, roots.library);
    expect_keys_on_disk(target, roots.peer);
    EXPECT_FALSE(fs::exists(pending_moves_folder(roots.library)));
    EXPECT_THAT(leftovers_below(roots.library), ::testing::IsEmpty());
    EXPECT_THAT(leftovers_below(roots.peer), ::testing::IsEmpty());
  }

  testing::TempFolder folder;
  TwoRoots roots{folder.path()};
  std::string rel;
  model::Manifest original;
  Snapshot content;
};

// A folder and a document, each with tags, typesetting records and a place
// in its folder's order.
constexpr std::string_view moved_entries[] = {"Book", "Book/Intro.md"};

// A process killed at any step of a move between roots: once the next run
// has settled the roots, the entry is in one of them only.
TEST(KilledAtAnyStep, MoveBetweenRoots) {
  for (const std::string_view rel : moved_entries) {
    SCOPED_TRACE(rel);
    testing::sweep_crashes([&](testing::InjectedCrash& crash) {
      const MoveIntoPeer move(rel);
      crash([&] { (void)move_entry(move.roots.workspace, move.at(), move.to(), std::nullopt, std::nullopt); });
      settle_every_root(move.roots);
      move.expect_in_one_root();
    });
  }
}

// The settling itself killed at any step: the next one still ends the move.
TEST(KilledAtAnyStep, SettlingAnInterruptedMove) {
  for (const std::string_view rel : moved_entries) {
    SCOPED_TRACE(rel);
    testing::sweep_crashes([&](testing::InjectedCrash& crash) {
      const MoveIntoPeer move(rel);
      kill_move_once_copied(move.roots, move.at(), move.to());
      crash([&] {
        for (const std::string& id : library::root_ids(move.roots.workspace)) {
          (void)settle_interrupted_moves(move.roots.workspace, id);
        }
      });
      settle_every_root(move.roots);
      move.expect_in_one_root();
    });
  }
}

}  // namespace
}  // namespace penwick::entries
