// How the window asks the input methods to answer keys: in order unless the
// writer chose otherwise, and the start-up log says which.
#include <gtest/gtest.h>

#include "harness.hpp"
#include "support/test_support.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::TempFolder;
using penwick::testing::read_bytes;

TEST(InputMethodModes, TheWritersChoiceIsKeptAndTheLogSaysWhichModeIsInUse) {
  TempFolder home;
  Profile profile{home.path()};
  AppRun app(profile, {}, true, {"IBUS_ENABLE_SYNC_MODE=0"});
  EXPECT_TRUE(eventually([&] {
    return file_contains(profile.startup_log(),
                         "input methods: IBUS_ENABLE_SYNC_MODE=0 (the writer's): keys answered later; "
                         "FCITX_ENABLE_SYNC_MODE=1 (Penwick's): keys answered in order");
  })) << read_bytes(profile.startup_log());
  EXPECT_EQ(app.eval("return null;"), "null");
}

}  // namespace
}  // namespace penwick::e2e
