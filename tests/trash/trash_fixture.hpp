// A small library for the trash tests: an application folder and a library
// folder in a fresh temporary folder, loaded as the workspace, with helpers
// to make entries and to read and replace the library root's manifest.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "library/workspace.hpp"
#include "model/manifest.hpp"
#include "outline_store/manifest_store.hpp"
#include "support/test_support.hpp"

namespace penwick::trash {

namespace fs = std::filesystem;

struct SmallLibrary {
  SmallLibrary() {
    auto loaded = library::load_workspace(folder / "app", folder / "library");
    EXPECT_THAT(loaded, testing::Succeeds());
    if (loaded) workspace = std::move(*loaded);
  }

  [[nodiscard]] outline_store::RootContext root() const { return *library::root_context(workspace, "managed"); }
  [[nodiscard]] fs::path library_folder() const { return folder / "library"; }
  [[nodiscard]] fs::path at(std::string_view rel) const {
    return library_folder() / fs::path(std::u8string(rel.begin(), rel.end()));
  }
  [[nodiscard]] fs::path trash_folder() const { return library_folder() / ".novel/trash"; }
  [[nodiscard]] fs::path manifest_file() const { return library_folder() / ".novel/manifest.json"; }
  [[nodiscard]] static model::Item item(std::string_view rel) { return model::Item{"managed", std::string(rel)}; }

  // A document with `bytes`, its folders made as needed.
  void write_document(std::string_view rel, std::string_view bytes) const {
    fs::create_directories(at(rel).parent_path());
    testing::write_bytes(at(rel), bytes);
  }

  [[nodiscard]] model::Manifest manifest() const {
    auto loaded = outline_store::load_manifest(root());
    EXPECT_THAT(loaded, testing::Succeeds());
    return loaded ? loaded->manifest : model::Manifest{};
  }

  void replace_manifest(const model::Manifest& manifest) const {
    auto loaded = outline_store::load_manifest(root());
    ASSERT_THAT(loaded, testing::Succeeds());
    ASSERT_THAT(outline_store::save_manifest(root(), manifest, loaded->revision, outline_store::RecordChange::adds),
                testing::Succeeds());
  }

  // Every path below `base`, relative, links not followed.
  [[nodiscard]] static std::set<std::string> all_entries(const fs::path& base) {
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(base)) {
      entries.insert(entry.path().lexically_relative(base).string());
    }
    return entries;
  }

  testing::TempFolder folder;
  library::Workspace workspace;
};

class TrashTest : public ::testing::Test, public SmallLibrary {};

}  // namespace penwick::trash
