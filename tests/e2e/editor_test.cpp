// The page's main road in the real window: the welcome letter opens, typing
// is saved by itself, a quit flushes what is pending, a quit whose save fails
// keeps the window through later exit requests, and a change made on disk by
// another program is never overwritten.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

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

TEST(Editor, ExitRequestsAfterAFailedQuitAskAgainWhileThePageAnswers) {
  TempFolder home;
  const Profile profile{home.path()};
  const fs::path letter = profile.library() / welcome_letter;
  AppRun app(profile);
  EXPECT_TRUE(app.page_eventually("document.querySelector('.cm-content')?.textContent.length > 0"));
  EXPECT_TRUE(eventually([&] { return fs::exists(letter); }));
  const std::string stored = read_bytes(letter);
  app.eval(R"(window.quits = 0;
              const emit = window.__penwickEmit;
              Object.defineProperty(window, '__penwickEmit', {configurable: true, value: (name, payload) => {
                if (name === 'writer-quit') ++window.quits;
                emit(name, payload);
              }});
              return null;)");

  fs::permissions(letter, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  type_at_end(app, "Kept in the window.");
  const std::string typed_shown = "document.querySelector('.cm-content').textContent.includes('Kept in the window.')";
  EXPECT_TRUE(app.page_eventually(typed_shown));
  const auto first = std::chrono::steady_clock::now();
  app.send_signal(SIGTERM);
  EXPECT_TRUE(app.page_eventually("window.quits === 1 && document.querySelector('.error-banner') !== null"));

  // The gap between the two requests is what is tried here: four seconds.
  std::this_thread::sleep_until(first + 4s);
  app.send_signal(SIGTERM);
  EXPECT_TRUE(app.page_eventually("window.quits === 2"));
  EXPECT_TRUE(app.page_eventually(typed_shown));
  EXPECT_EQ(read_bytes(letter), stored);
  screenshot("editor-quit-refused");

  // Right after that one too: the page answers, so it is asked again.
  app.send_signal(SIGTERM);
  EXPECT_TRUE(app.page_eventually("window.quits === 3"));
  EXPECT_TRUE(app.running());

  // Once saving works again, a request saves what was typed and ends.
  fs::permissions(letter, fs::perms::owner_read | fs::perms::owner_write);
  app.send_signal(SIGTERM);
  EXPECT_EQ(app.wait_exit(), 0);
  EXPECT_TRUE(file_contains(letter, "Kept in the window."));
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
