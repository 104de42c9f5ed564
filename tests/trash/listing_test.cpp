// What the trash, tags and ideas views are given: the manifest with the
// revision a purge must name, without typesetting records and without the
// tags of entries that are gone, and nothing written for it.
#include <functional>
#include <set>

#include "library/order_tags.hpp"
#include "model/manifest.hpp"
#include "text/revision.hpp"
#include "trash/trash.hpp"
#include "trash/trash_fixture.hpp"

namespace penwick::trash {
namespace {

using testing::FailsWith;
using testing::Succeeds;

using ListingTest = TrashTest;

// The manifest carries typesetting records and tags for names that are not documents, and a tagged
// document is moved to the trash; the answer must drop the records and the stale tags.
TEST_F(ListingTest, AnswersTheManifestWithoutTypographyOrStaleTags) {
  write_document("A.md", "a");
  write_document("Old/T.md", "t");
  model::Manifest manifest = this->manifest();
  manifest.typography = {{"A.md", model::Stored{.revision = "r", .styles = {}, .title_line = true}}};
  // Only A.md is a live document: Gone.md does not exist and ../A.md lies outside the root.
  manifest.tags = {{"A.md", {"x"}}, {"Gone.md", {"y"}}, {"../A.md", {"z"}}};
  manifest.notes = {"idea"};
  replace_manifest(manifest);
  // Tagged through the library, so the tag is on record when the document moves to the trash.
  ASSERT_THAT(library::set_tag(root(), "Old/T.md", "t", library::TagChange::add), Succeeds());
  manifest = this->manifest();
  manifest.typography.insert({"Old/T.md", model::Stored{.revision = "s", .styles = {}, .title_line = false}});
  replace_manifest(manifest);
  ASSERT_THAT(move_to_trash(workspace, item("Old/T.md")), Succeeds());
  // Read after the last write, so the revision check and the check that nothing was written both
  // compare against these bytes.
  const std::string manifest_bytes = testing::read_bytes(manifest_file());

  auto materials = load_materials(workspace, "managed");
  ASSERT_THAT(materials, Succeeds());
  // The trash key T.md maps back to its old place, its tag moves into trashMetadata, and of the
  // tags only A.md's remain.
  EXPECT_EQ(model::write_materials(*materials),
            R"({"version":1,"order":{},"trash":{"T.md":"Old/T.md"},"trashGeneration":1,)"
            R"("trashMetadata":{"T.md":{"tags":{"":["t"]},"order":{},"position":null}},)"
            R"("notes":["idea"],"tags":{"A.md":["x"]},"revision":")" +
                text::content_revision(manifest_bytes) + R"("})");
  // Loading wrote nothing, not even to prune the stale tags.
  EXPECT_EQ(testing::read_bytes(manifest_file()), manifest_bytes);
}

TEST_F(ListingTest, ARootWithoutAManifestFileAnswersTheEmptyManifest) {
  fs::remove(manifest_file());
  auto materials = load_materials(workspace, "managed");
  ASSERT_THAT(materials, Succeeds());
  EXPECT_EQ(model::write_materials(*materials),
            R"({"version":1,"order":{},"trash":{},"notes":[],"tags":{},"revision":null})");
  // Loading does not create the manifest file.
  EXPECT_FALSE(fs::exists(manifest_file()));
}

TEST_F(ListingTest, AnUnknownRootIsRefused) {
  EXPECT_THAT(load_materials(workspace, "nowhere"), FailsWith("UNKNOWN_ROOT"));
}

// The writer reads the trash view, something outside a trash operation
// changes the trash (before or after the read), and the writer empties the
// trash from that view. The view shows the trash as recovery will leave it,
// reading writes nothing, and emptying works from the revision it was read at.
TEST(TrashView, ShowsTheSettledTrashAndEmptyingItWorksFromThere) {
  using Change = std::function<void(SmallLibrary&)>;
  const auto nothing = [](SmallLibrary&) {};
  // keep.md moved into a staging folder beside a record that is no purge set.
  const auto abandoned_with = [](std::string_view record) {
    return [record](SmallLibrary& shelf) {
      // A staging folder beside the trash entries, named like those a purge makes.
      const fs::path staging = shelf.trash_folder() / ".purge-Abc123";
      fs::create_directory(staging);
      testing::write_bytes(staging / ".penwick-purge.json", record);
      fs::rename(shelf.trash_folder() / "keep.md", staging / "keep.md");
      // stray.md is never in the trash, so only the staging folder's listing shows it.
      testing::write_bytes(staging / "stray.md", "never listed");
    };
  };
  const auto vanish_b = [](SmallLibrary& shelf) { fs::remove(shelf.trash_folder() / "b.md"); };
  using Keys = std::set<std::string>;
  const struct {
    // Each case's setup: a change to the shelf before the read and another between the read and
    // the purge.
    std::string_view name;
    Change before_read;
    Change after_read;
    // The trash keys the read must show.
    Keys shown;
    std::string purge_answer;  // empty: succeeds
    // The trash keys left after the purge of the shown keys.
    Keys shown_after;
  } cases[] = {
      {"a staging folder with an empty record", abandoned_with(""), nothing, {"a.md", "b.md"}, "", {}},
      {"a staging folder with an unreadable record", abandoned_with("{\"keep"), nothing, {"a.md", "b.md"}, "", {}},
      {"a staging folder with an empty purge set", abandoned_with("{}"), nothing, {"a.md", "b.md"}, "", {}},
      {"an entry gone before the read", vanish_b, nothing, {"a.md", "keep.md"}, "", {}},
      {"an entry gone after the read", nothing, vanish_b, {"a.md", "b.md", "keep.md"}, "", {}},
      {"an entry no key names",
       [](SmallLibrary& shelf) { testing::write_bytes(shelf.trash_folder() / "loose.md", "loose"); }, nothing,
       {"a.md", "b.md", "keep.md", "loose.md"}, "", {}},
      {"a read-only manifest",
       [&](SmallLibrary& shelf) {
         // b.md is removed before the manifest is made read-only, so the read settles the trash
         // without writing to the manifest.
         vanish_b(shelf);
         // With the manifest read-only the purge answers READ_ONLY and the shown entries stay on
         // disk.
         fs::permissions(shelf.manifest_file(), fs::perms::owner_read | fs::perms::group_read);
       },
       nothing, {"a.md", "keep.md"}, "READ_ONLY", {"a.md", "keep.md"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SmallLibrary shelf;
    // Each document is moved to the trash in turn, so the trash holds a.md, b.md and keep.md
    // before the case's change.
    for (std::string_view rel : {"a.md", "b.md", "keep.md"}) {
      shelf.write_document(rel, rel);
      ASSERT_THAT(move_to_trash(shelf.workspace, shelf.item(rel)), Succeeds());
    }
    c.before_read(shelf);
    const std::string manifest_before = testing::read_bytes(shelf.manifest_file());
    // Snapshots taken to show that the read moves and writes nothing.
    const std::set<std::string> trash_before = SmallLibrary::all_entries(shelf.trash_folder());
    const auto shown_keys = [&] {
      auto shown = load_materials(shelf.workspace, "managed");
      EXPECT_THAT(shown, Succeeds());
      Keys keys;
      if (shown) {
        for (const auto& [key, rel] : shown->manifest.trash) keys.insert(key);
      }
      // The revision is empty when the read failed.
      return std::pair{keys, shown ? shown->revision : std::nullopt};
    };
    const auto [shown, revision] = shown_keys();
    EXPECT_EQ(shown, c.shown);
    // The revision names the manifest bytes as they were before the read, even when the shown
    // trash differs from what the manifest lists.
    EXPECT_EQ(revision, text::content_revision(manifest_before));
    EXPECT_EQ(testing::read_bytes(shelf.manifest_file()), manifest_before);
    EXPECT_EQ(SmallLibrary::all_entries(shelf.trash_folder()), trash_before);

    c.after_read(shelf);
    const std::vector<std::string> keys(shown.begin(), shown.end());
    // The purge names exactly the keys the read showed, at the read's revision, including b.md
    // after it vanished.
    const auto purged = purge_trash(shelf.workspace, "managed", keys, revision.value_or(""));
    if (c.purge_answer.empty()) {
      EXPECT_THAT(purged, Succeeds());
    } else {
      EXPECT_THAT(purged, FailsWith(c.purge_answer));
    }
    // After a successful purge nothing is shown; after READ_ONLY the two shown entries remain.
    EXPECT_EQ(shown_keys().first, c.shown_after);
    for (const std::string& key : c.shown_after) EXPECT_TRUE(fs::exists(shelf.trash_folder() / key)) << key;
    // An abandoned staging folder is left as it is.
    if (fs::exists(shelf.trash_folder() / ".purge-Abc123")) {
      // The staging folder keeps its record and both files.
      EXPECT_EQ(testing::folder_names(shelf.trash_folder() / ".purge-Abc123"),
                (std::vector<std::string>{".penwick-purge.json", "keep.md", "stray.md"}));
    }
  }
}

}  // namespace
}  // namespace penwick::trash
