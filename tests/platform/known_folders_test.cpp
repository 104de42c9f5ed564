#include "platform/known_folders.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace penwick::platform {
namespace {

// GLib reads the variables once per process; every test runs in its own.
TEST(KnownFolders, ApplicationFolderFollowsXdgDataHome) {
  ::setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(application_folder(), std::filesystem::path("/srv/data/app.penwick.writer"));
}

// The dialogs start there, so tests that set HOME keep them out of the real one.
TEST(KnownFolders, HomeFolderFollowsHome) {
  ::setenv("HOME", "/srv/writer", 1);
  EXPECT_EQ(home_folder(), std::filesystem::path("/srv/writer"));
}

TEST(KnownFolders, DocumentsFolderIsAbsolute) {
  auto documents = documents_folder();
  ASSERT_TRUE(documents.has_value());
  EXPECT_TRUE(documents->is_absolute());
}

}  // namespace
}  // namespace penwick::platform
