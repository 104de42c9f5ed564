/*
 * Tests edit_ideas, which applies one IdeaEdit to the notes list in a root's manifest: it appends,
 * replaces or removes an idea, optionally checking the current text first. Refused edits, unknown
 * roots and unreadable manifests leave the manifest file byte for byte as it was.
 */
#include "library/notes.hpp"

#include "outline_store/manifest_store.hpp"
#include "support/test_support.hpp"

namespace penwick::library {
namespace {

using testing::FailsWith;
using testing::Succeeds;
using Ideas = std::vector<std::string>;

class Notes : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  fs::path library = folder / "文稿箱";
  Workspace workspace = load();

  // Loads the workspace for the fixture's library. A failure is reported and yields an empty
  // Workspace.
  Workspace load() {
    auto loaded = load_workspace(folder / "app", library);
    EXPECT_THAT(loaded, Succeeds());
    return loaded ? std::move(*loaded) : Workspace{};
  }
  [[nodiscard]] fs::path manifest_file() const { return library / ".novel/manifest.json"; }
  [[nodiscard]] Ideas ideas() const {
    auto materials = outline_store::load_manifest(*root_context(workspace, managed_root));
    EXPECT_THAT(materials, Succeeds());
    return materials ? materials->manifest.notes : Ideas{};
  }
};

// With no index, `text` is appended, and no text means no change. With an index, a text replaces
// the idea and no text removes it. When `expected` is given, it must equal the idea at that index.
IdeaEdit note(std::optional<std::size_t> index, std::optional<std::string> text,
              std::optional<std::string> expected = std::nullopt) {
  return {index, std::move(text), std::move(expected)};
}

TEST_F(Notes, AppendsReplacesAndRemovesIdeas) {
  testing::write_bytes(library / "a.md", "# 第一章\n");
  struct Step {
    std::string_view name;
    IdeaEdit change;
    Ideas expected;
  };
  const Step steps[] = {
      {"append", note(std::nullopt, "一"), {"一"}},
      {"append again", note(std::nullopt, "二"), {"一", "二"}},
      {"nothing to append", note(std::nullopt, std::nullopt), {"一", "二"}},
      {"replace as seen", note(0, "甲", "一"), {"甲", "二"}},
      {"replace unchecked", note(1, "乙"), {"甲", "乙"}},
      {"remove as seen", note(0, std::nullopt, "甲"), {"乙"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_THAT(edit_ideas(workspace, managed_root, step.change), Succeeds());
    EXPECT_EQ(ideas(), step.expected);
  }
}

TEST_F(Notes, AnIdeaThatChangedIsLeftAloneAndNothingIsWritten) {
  ASSERT_THAT(edit_ideas(workspace, managed_root, note(std::nullopt, "é")), Succeeds());
  const std::string untouched = testing::read_bytes(manifest_file());
  struct Case {
    std::string_view name;
    IdeaEdit change;
    std::string error;
    std::string_view root = managed_root;
  };
  // An index past the end is refused, whether replacing or removing. `expected` is compared byte
  // for byte, so "é" as one code point does not match "e" plus a combining accent.
  const Case cases[] = {
      {"past the end", note(1, "x"), "IDEA_CHANGED"},
      {"removing past the end", note(5, std::nullopt), "IDEA_CHANGED"},
      {"differs", note(0, "x", "other"), "IDEA_CHANGED"},
      {"differs in its bytes only", note(0, std::nullopt, "e\u0301"), "IDEA_CHANGED"},
      {"unknown root", note(std::nullopt, "x"), "UNKNOWN_ROOT", "elsewhere"},
  };
  for (const Case& refusal : cases) {
    SCOPED_TRACE(refusal.name);
    EXPECT_THAT(edit_ideas(workspace, refusal.root, refusal.change), FailsWith(refusal.error));
    EXPECT_EQ(testing::read_bytes(manifest_file()), untouched);
  }
}

TEST_F(Notes, TheFirstIdeaOfARootWithoutManifestCreatesIt) {
  fs::remove(manifest_file());
  // With no manifest file, the first edit writes a new one holding just this idea.
  ASSERT_THAT(edit_ideas(workspace, managed_root, note(std::nullopt, "x")), Succeeds());
  EXPECT_EQ(ideas(), Ideas{"x"});
}

TEST_F(Notes, AManifestThatCannotBeReadIsTheAnswer) {
  testing::write_bytes(manifest_file(), "{\"version\": 2}");
  // A manifest of an unsupported version is reported as MANIFEST_VERSION and left as it is.
  EXPECT_THAT(edit_ideas(workspace, managed_root, note(std::nullopt, "x")), FailsWith("MANIFEST_VERSION"));
  EXPECT_EQ(testing::read_bytes(manifest_file()), "{\"version\": 2}");
}

}  // namespace
}  // namespace penwick::library
