// The cleanup section in the real window, checked on disk: corner quotes
// reach the open manuscript's file through the autosave (a line left
// unclosed does not turn the pairs of the lines after it) and one Ctrl+Z
// brings its bytes back; renumbering a folder of three documents numbers
// their chapters on in tree order, shows the open one renumbered and keeps
// the old bytes in a backup batch.
#include <gtest/gtest.h>

#include <array>

#include "harness.hpp"
#include "support/test_support.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::TempFolder;
using penwick::testing::read_bytes;

// The first line's quotation is never closed.
const std::string dialogue = "他说：\"明天见。\n她说：\"好的。\"\n他又说：\"再见。\"\n";
const std::string dialogue_in_corners = "他说：「明天见。\n她说：「好的。」\n他又说：「再见。」\n";

std::string chapters(const std::array<std::string, 3>& numerals) {
  return "## 第" + numerals[0] + "章 甲\n正文。\n\n## 第" + numerals[1] + "章 乙\n\n## 第" + numerals[2] + "章 丙\n";
}

void press(AppRun& app, const std::string& selector) {
  app.eval("document.querySelector('" + selector + "').click(); return null;");
}

bool status_is(AppRun& app, const std::string& text) {
  return app.page_eventually("document.querySelector('.tidy-status')?.textContent === '" + text + "'");
}

fs::path only_batch(const fs::path& history) {
  fs::path found;
  for (const auto& entry : fs::directory_iterator(history)) {
    if (entry.path().filename().string().starts_with("batch-")) found = entry.path();
  }
  return found;
}

TEST(Cleanup, CornerQuotesWithUndoThenFolderRenumbering) {
  TempFolder home;
  const Profile profile{home.path()};
  const fs::path book = profile.library() / "卷";
  fs::create_directories(book);
  const std::array<std::string, 3> names{"01.md", "02.md", "03.md"};
  for (const auto& name : names) {
    penwick::testing::write_bytes(book / name, chapters({"一", "二", "三"}) + (name == names[0] ? dialogue : ""));
  }
  AppRun app(profile);

  EXPECT_TRUE(app.page_eventually("document.querySelector('[data-tree-rel=\"卷\"]') !== null"));
  press(app, "[data-tree-rel=\"卷\"]");
  EXPECT_TRUE(app.page_eventually("document.querySelector('[data-tree-rel=\"卷/01.md\"]') !== null"));
  press(app, "[data-tree-rel=\"卷/01.md\"]");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.cm-content')?.textContent.startsWith('## 第一章 甲')"));

  // Corner quotes on the open text: the autosave writes them, one undo takes them back.
  type_at_end(app, "He said \"ok\".");
  EXPECT_TRUE(eventually([&] { return file_contains(book / names[0], "He said \"ok\"."); }));
  EXPECT_TRUE(app.page_eventually("document.querySelector('.save-state')?.textContent === '已保存'"));
  const std::string typed = read_bytes(book / names[0]);
  press(app, "[aria-controls=type-inspector]");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.cleanup-panel') !== null"));
  press(app, ".tidy-modes [data-mode=corner]");
  EXPECT_TRUE(status_is(app, "将修改 7 处"));
  screenshot("cleanup-corner-preview");
  press(app, ".tidy-footer .primary");
  EXPECT_TRUE(eventually([&] { return file_contains(book / names[0], "He said 「ok」."); }));
  EXPECT_EQ(read_bytes(book / names[0]), chapters({"一", "二", "三"}) + dialogue_in_corners + "He said 「ok」.");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.save-state')?.textContent === '已保存' && "
                                  "document.activeElement === document.querySelector('.cm-content')"));
  static_cast<void>(run_command("xdotool windowactivate --sync " + app.window_id() + " key --clearmodifiers ctrl+z"));
  EXPECT_TRUE(eventually([&] { return read_bytes(book / names[0]) == typed; })) << read_bytes(book / names[0]);

  // Renumbering the folder: nine headings, numbered on across the three documents.
  std::array<std::string, 3> before;
  for (std::size_t i = 0; i < names.size(); ++i) before[i] = read_bytes(book / names[i]);
  press(app, ".tidy-modes [data-mode=renumber]");
  EXPECT_TRUE(status_is(app, "将修改 3 处"));
  app.eval(R"(const scope = document.querySelector('.tidy-field select');
              scope.value = 'folder';
              scope.dispatchEvent(new Event('change', {bubbles: true}));
              return null;)");
  EXPECT_TRUE(status_is(app, "将修改 9 处"));
  screenshot("cleanup-folder-preview");
  app.eval("window.__penwickEmit('writer-menu', 'night'); return null;");
  EXPECT_TRUE(app.page_eventually("document.documentElement.dataset.theme === 'night'"));
  screenshot("cleanup-folder-preview-night");
  press(app, ".tidy-footer .primary");

  EXPECT_TRUE(eventually([&] { return file_contains(book / names[2], "## 第9章 丙"); }));
  EXPECT_EQ(read_bytes(book / names[0]), chapters({"1", "2", "3"}) + dialogue + "He said \"ok\".");
  EXPECT_EQ(read_bytes(book / names[1]), chapters({"4", "5", "6"}));
  EXPECT_EQ(read_bytes(book / names[2]), chapters({"7", "8", "9"}));
  EXPECT_TRUE(app.page_eventually("document.querySelector('.cm-content')?.textContent.startsWith('## 第1章 甲') && "
                                  "document.querySelector('.tidy-preview') === null"));

  const fs::path batch = only_batch(profile.library() / ".novel" / "renumber-history");
  ASSERT_FALSE(batch.empty());
  EXPECT_TRUE(fs::is_regular_file(batch / "files.json"));
  for (std::size_t i = 0; i < names.size(); ++i) {
    const fs::path unpacked = home.path() / ("backup-" + std::to_string(i));
    static_cast<void>(run_command("gunzip -c '" + (batch / (std::to_string(i) + ".gz")).string() + "' > '" + unpacked.string() + "'"));
    EXPECT_EQ(read_bytes(unpacked), before[i]) << i;
  }
}

}  // namespace
}  // namespace penwick::e2e
