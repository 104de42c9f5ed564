// The page's main road in the real window: the welcome letter opens, typing
// is saved by itself, a quit flushes what is pending, and a change made on
// disk by another program is never overwritten.
#include <gtest/gtest.h>
#include <signal.h>

#include "harness.hpp"
#include "support/test_support.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::TempFolder;
using penwick::testing::read_bytes;

TEST(Editor, TypingIsSavedByItselfAndAQuitFlushesWhatIsPending) {
  TempFolder home;
  const Profile profile{home.path()};
  const fs::path letter = profile.library() / welcome_letter;
  {
    AppRun app(profile);
    EXPECT_TRUE(app.page_eventually("document.querySelector('.cm-content')?.textContent.startsWith('# 写给用户的一封信')"));
    EXPECT_TRUE(eventually([&] { return fs::exists(letter); }));

    type_at_end(app, "Saved by itself.");
    EXPECT_TRUE(eventually([&] { return file_contains(letter, "Saved by itself."); }, 30s));
    // A second save goes through on the revision the first one answered.
    type_at_end(app, " Again.");
    EXPECT_TRUE(eventually([&] { return file_contains(letter, "Saved by itself. Again."); }, 30s));
    EXPECT_TRUE(app.page_eventually("document.querySelector('.save-state').textContent === '已保存'"));
    screenshot("editor-typed");

    // An exit request while typed text waits for its save: the quit flow saves first.
    type_at_end(app, " Pending.");
    EXPECT_TRUE(app.page_eventually("document.querySelector('.cm-content').textContent.includes('Pending.')"));
    app.send_signal(SIGTERM);
    EXPECT_EQ(app.wait_exit(), 0);
  }
  EXPECT_TRUE(file_contains(letter, "Again. Pending."));
}

TEST(Editor, AChangeOnDiskIsNeverOverwritten) {
  TempFolder home;
  const Profile profile{home.path()};
  const fs::path letter = profile.library() / welcome_letter;
  AppRun app(profile);
  EXPECT_TRUE(app.page_eventually("document.querySelector('.cm-content')?.textContent.length > 0"));
  EXPECT_TRUE(eventually([&] { return fs::exists(letter); }));

  penwick::testing::write_bytes(letter, "Written by another program.\n");
  type_at_end(app, "Mine.");
  EXPECT_TRUE(app.page_eventually(
      "document.querySelector('.error-banner')?.textContent.includes('磁盘上的原稿已发生变化')", 30s));
  EXPECT_EQ(read_bytes(letter), "Written by another program.\n");
  screenshot("editor-conflict");
}

}  // namespace
}  // namespace penwick::e2e
