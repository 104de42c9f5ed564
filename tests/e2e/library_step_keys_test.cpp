// Keys and clicks in the same breath as a library step on the open
// manuscript, from its row's menu, without an input method and through both
// Pinyin engines: a click made right after a rename's Return puts the caret
// where it was made in the renamed manuscript, and the word typed then goes
// in there whole; what is typed before a trash takes effect is in the
// trashed manuscript, and what is typed after it shows in the banner.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness.hpp"
#include "input_engines.hpp"
#include "support/test_support.hpp"
#include "two_manuscripts.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::read_bytes;

const std::string row_of_first = "[data-tree-rel=\"甲.md\"]";

// The only file the trash folder of `library` holds named `name`; "" when there is none.
fs::path trashed(const fs::path& library, const std::string& name) {
  const fs::path trash = library / ".novel" / "trash";
  if (!fs::exists(trash)) return {};
  for (const auto& entry : fs::recursive_directory_iterator(trash)) {
    if (entry.is_regular_file() && entry.path().filename() == name) return entry.path();
  }
  return {};
}

class KeysAroundALibraryStep : public ::testing::TestWithParam<std::optional<Engine>> {
 protected:
  TwoManuscripts library;
  std::unique_ptr<InputEngine> engine =
      GetParam() ? std::make_unique<InputEngine>(*GetParam(), library.home.path() / "input-method") : nullptr;

  // What the keys of a Pinyin word give: the word through an engine, the letters without one.
  [[nodiscard]] std::string as_typed(const std::string& word, const std::string& letters) const {
    return engine ? word : letters;
  }
};

// 甲 open with the caret at its end; renamed from its row's menu, with a
// click at the end of its first line and a word in the same breath as the
// Return; then trashed from its row's menu, with digits typed while Confirm
// is pressed and a word in the same breath as its release.
TEST_P(KeysAroundALibraryStep, LandWhereTheWriterPutThem) {
  penwick::testing::write_bytes(library.first, "甲稿\n第一段。\n");
  AppRun app{library.profile, {}, true, engine ? engine->environment() : std::vector<std::string>{}};
  library.open_first(app);

  choose_from_row_menu(app, row_of_first, "重命名");
  ASSERT_TRUE(app.page_eventually("document.activeElement?.classList.contains('name-field')"));
  // Digits pass through every engine as they are: 甲.md becomes 甲2.md.
  in_window(app, "key End Left Left Left type 2");
  const fs::path renamed = library.profile.library() / "甲2.md";
  const Point first_line_end = point_in(app, ".cm-line");
  static_cast<void>(run_command("xdotool key Return " + pointer_command(app, first_line_end, "click 1") +
                                " type --delay 30 'tianya '"));
  const std::string after_rename = "甲稿" + as_typed("天涯", "tianya ") + "\n第一段。\n";
  EXPECT_TRUE(eventually([&] { return fs::exists(renamed) && read_bytes(renamed) == after_rename; }, 60s))
      << (fs::exists(renamed) ? read_bytes(renamed) : "no 甲2.md");

  choose_from_row_menu(app, "[data-tree-rel=\"甲2.md\"]", "移入废纸篓");
  ASSERT_TRUE(app.page_eventually("document.querySelector('dialog.sheet[open] .primary') === document.activeElement"));
  // Digits typed while Confirm is pressed, before the trash takes effect, and a word right after the click.
  static_cast<void>(run_command("xdotool " + pointer_command(app, point_in(app, "dialog.sheet[open] .primary"), "mousedown 1") +
                                " && xdotool type --delay 30 12 && xdotool mouseup 1 type --delay 30 'women '"));
  ASSERT_TRUE(app.page_eventually("document.querySelector('.cm-content') === null", 60s)) << "the manuscript stays open";
  EXPECT_FALSE(fs::exists(renamed));
  fs::path copy;
  ASSERT_TRUE(eventually([&] { return !(copy = trashed(library.profile.library(), "甲2.md")).empty(); }, 30s));
  // Typed before the trash took effect: in the trashed copy, at the caret;
  // typed after it: in the banner, as the keys came (with no field to type
  // into, an input method composes nothing). Nothing is lost between the two.
  const std::string head = "甲稿" + as_typed("天涯", "tianya ") + "12";
  const std::string tail = "\n第一段。\n";
  std::string in_copy;
  std::string in_banner;
  const auto kept = [&] {
    const std::string trashed_text = read_bytes(copy);
    if (!trashed_text.starts_with(head) || !trashed_text.ends_with(tail)) return false;
    in_copy = trashed_text.substr(head.size(), trashed_text.size() - head.size() - tail.size());
    in_banner = app.eval_value("const shown = document.querySelector('.error-banner p')?.textContent ?? '';"
                               "const unwritten = '以下文字键入时文稿已被移走，未写入任何文稿：';"
                               "return shown.startsWith(unwritten) ? shown.slice(unwritten.length) : shown;")
                    .string();
    return in_copy + in_banner == as_typed("我们", "women ") || in_copy + in_banner == "women ";
  };
  EXPECT_TRUE(eventually(kept, 30s)) << "trashed: " << read_bytes(copy) << "\nin the banner: " << in_banner;
  EXPECT_EQ(read_bytes(library.second), "乙稿\n");
}

INSTANTIATE_TEST_SUITE_P(Real, KeysAroundALibraryStep,
                         ::testing::Values(std::nullopt, std::optional{Engine::ibus_libpinyin},
                                           std::optional{Engine::fcitx5_pinyin}),
                         [](const auto& info) { return input_method_name(info.param); });

}  // namespace
}  // namespace penwick::e2e
