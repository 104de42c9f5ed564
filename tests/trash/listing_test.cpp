// What the trash, tags and ideas views are given: the manifest with the
// revision a purge must name, without typesetting records and without the
// tags of entries that are gone, and nothing written for it.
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

TEST_F(ListingTest, AnswersTheManifestWithoutTypographyOrStaleTags) {
  write_document("A.md", "a");
  write_document("Old/T.md", "t");
  model::Manifest manifest = this->manifest();
  manifest.typography = {{"A.md", model::Stored{.revision = "r", .styles = {}, .title_line = true}}};
  manifest.tags = {{"A.md", {"x"}}, {"Gone.md", {"y"}}, {"../A.md", {"z"}}};
  manifest.notes = {"idea"};
  replace_manifest(manifest);
  ASSERT_THAT(library::set_tag(root(), "Old/T.md", "t", library::TagChange::add), Succeeds());
  manifest = this->manifest();
  manifest.typography.insert({"Old/T.md", model::Stored{.revision = "s", .styles = {}, .title_line = false}});
  replace_manifest(manifest);
  ASSERT_THAT(move_to_trash(workspace, item("Old/T.md")), Succeeds());
  const std::string manifest_bytes = testing::read_bytes(manifest_file());

  auto materials = load_materials(workspace, "managed");
  ASSERT_THAT(materials, Succeeds());
  EXPECT_EQ(model::write_materials(*materials),
            R"({"version":1,"order":{},"trash":{"T.md":"Old/T.md"},"trashGeneration":1,)"
            R"("trashMetadata":{"T.md":{"tags":{"":["t"]},"order":{},"position":null}},)"
            R"("notes":["idea"],"tags":{"A.md":["x"]},"revision":")" +
                text::content_revision(manifest_bytes) + R"("})");
  EXPECT_EQ(testing::read_bytes(manifest_file()), manifest_bytes);
}

TEST_F(ListingTest, ARootWithoutAManifestFileAnswersTheEmptyManifest) {
  fs::remove(manifest_file());
  auto materials = load_materials(workspace, "managed");
  ASSERT_THAT(materials, Succeeds());
  EXPECT_EQ(model::write_materials(*materials),
            R"({"version":1,"order":{},"trash":{},"notes":[],"tags":{},"revision":null})");
  EXPECT_FALSE(fs::exists(manifest_file()));
}

TEST_F(ListingTest, AnUnknownRootIsRefused) {
  EXPECT_THAT(load_materials(workspace, "nowhere"), FailsWith("UNKNOWN_ROOT"));
}

}  // namespace
}  // namespace penwick::trash
