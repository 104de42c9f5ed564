// A folder renumber while the writer writes on, beside eight busy loops that
// share two cores with the window: 卷一 holds 甲 and 乙, 甲 is open. The
// renumber is one step on 甲's undo history, so a deleted_phrase deleted just before
// it comes back with Ctrl+Z after it; a word typed in the same breath as the
// click on 应用, at 20 and at 100 ms a key, lands at 甲's caret as the engine
// commits it, and the editor keeps the focus for what is typed later.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "busy_machine.hpp"
#include "harness.hpp"
#include "input_engines.hpp"
#include "support/test_support.hpp"
#include "two_manuscripts.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::read_bytes;

const std::string renumber_apply = ".tidy-footer .primary";
const std::string deleted_phrase = "吹过山岗";
const std::string editor_keeps_focus = "document.activeElement === document.querySelector('.cm-content')";

// 甲 with its three chapters numbered from `first`, or as written when `first` is 0.
std::string first_chapters(int first) {
  const auto number = [&](int offset, const std::string& written) {
    return first == 0 ? written : std::to_string(first + offset);
  };
  return "## 第" + number(0, "三") + "章 山\n山高。\n\n## 第" + number(1, "五") + "章 水\n水长。\n\n## 第" + number(2, "九") +
         "章 风\n风起，";
}

std::string second_chapters(int number) { return "## 第" + (number == 0 ? std::string("十") : std::to_string(number)) + "章 云\n云散。\n"; }

void click_in_page(AppRun& app, const std::string& selector) {
  app.eval("document.querySelector(" + js_literal(selector) + ").click(); return null;");
}

// A folder renumber from `start` previewed in the open cleanup section, ready for 应用.
void preview_folder_renumber(AppRun& app, int start) {
  click_in_page(app, ".tidy-modes [data-mode=renumber]");
  app.eval(R"(const [scope, start] = document.querySelectorAll('.tidy-field select, .tidy-field input');
              const set = (field, value, kind) => {
                if (field.value === value) return;
                Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), 'value').set.call(field, value);
                field.dispatchEvent(new Event(kind, {bubbles: true}));
              };
              set(scope, 'folder', 'change');
              set(start, )" + js_literal(std::to_string(start)) + R"(, 'input');
              return null;)");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.tidy-status')?.textContent.startsWith('将修改') && "
                                  "document.querySelector('.tidy-note') !== null", 60s));
}

class KeysAfterAFolderRenumber : public ::testing::TestWithParam<std::optional<Engine>> {
 protected:
  TwoManuscripts library;
  fs::path first = library.profile.library() / "卷一" / "甲.md";
  fs::path second = library.profile.library() / "卷一" / "乙.md";
  std::unique_ptr<InputEngine> engine =
      GetParam() ? std::make_unique<InputEngine>(*GetParam(), library.home.path() / "input-method") : nullptr;
  BusyLoops loops{8, BusyLoops::Cores::two_shared};
  AppRun app{library.profile, {}, true, engine ? engine->environment() : std::vector<std::string>{}};

  KeysAfterAFolderRenumber() {
    loops.leave_cores();
    fs::remove(library.first);
    fs::remove(library.second);
    fs::create_directories(first.parent_path());
    penwick::testing::write_bytes(first, first_chapters(0) + deleted_phrase);
    penwick::testing::write_bytes(second, second_chapters(0));
  }

  [[nodiscard]] std::string as_typed(const std::string& word, const std::string& letters) const {
    return engine ? word : letters;
  }

  // The number 甲's first chapter gets from a renumber from `start`: 乙 may come first in the tree.
  int first_number(int start) {
    const bool second_first =
        app.eval("const rows = [...document.querySelectorAll('[data-tree-rel^=\"卷一/\"]')].map((row) => row.dataset.treeRel);"
                 "return rows.indexOf('卷一/乙.md') < rows.indexOf('卷一/甲.md');") == "true";
    return start + (second_first ? 1 : 0);
  }

  int second_number(int start) { return first_number(start) == start ? start + 3 : start; }
};

TEST_P(KeysAfterAFolderRenumber, LandAtTheCaretAndTheRenumberIsOneUndoStep) {
  EXPECT_TRUE(app.page_eventually("document.querySelector('[data-tree-rel=\"卷一\"]') !== null", 60s));
  click_on(app, "[data-tree-rel=\"卷一\"]");
  EXPECT_TRUE(app.page_eventually("document.querySelector('[data-tree-rel=\"卷一/甲.md\"]') !== null"));
  click_on(app, "[data-tree-rel=\"卷一/甲.md\"]");
  EXPECT_TRUE(app.page_eventually(shown + ".startsWith('## 第三章 山')", 60s));
  press_keys(app, "ctrl+End BackSpace BackSpace BackSpace BackSpace");
  EXPECT_TRUE(eventually([&] { return read_bytes(first) == first_chapters(0); }, 60s)) << read_bytes(first);
  click_in_page(app, "[aria-controls=type-inspector]");
  EXPECT_TRUE(app.page_eventually("document.querySelector('.cleanup-panel') !== null"));

  // The renumber, then two undo steps: the renumber, then the deleted deleted_phrase.
  preview_folder_renumber(app, 1);
  in_window(app, click_at(app, renumber_apply));
  EXPECT_TRUE(eventually([&] { return read_bytes(second) == second_chapters(second_number(1)); }, 60s)) << read_bytes(second);
  EXPECT_TRUE(app.page_eventually(shown + ".startsWith('## 第" + std::to_string(first_number(1)) + "章 山')", 60s));
  EXPECT_EQ(read_bytes(first), first_chapters(first_number(1)));
  EXPECT_TRUE(app.page_eventually(editor_keeps_focus));
  press_keys(app, "ctrl+z");
  EXPECT_TRUE(eventually([&] { return read_bytes(first) == first_chapters(0); }, 60s)) << read_bytes(first);
  press_keys(app, "ctrl+z");
  EXPECT_TRUE(eventually([&] { return read_bytes(first) == first_chapters(0) + deleted_phrase; }, 60s)) << read_bytes(first);

  // A word typed in the same breath as the click on 应用, then one typed later.
  std::string typed = deleted_phrase;
  for (const auto& [start, delay, word, letters] :
       std::vector<std::tuple<int, int, std::string, std::string>>{{20, 20, "我们", "women "}, {40, 100, "世界", "shijie "}}) {
    const std::string round = std::to_string(delay) + " ms a key: ";
    preview_folder_renumber(app, start);
    in_window(app, click_at(app, renumber_apply) + " type --delay " + std::to_string(delay) + " '" + letters + "'");
    typed += as_typed(word, letters);
    EXPECT_TRUE(eventually([&] { return read_bytes(first) == first_chapters(first_number(start)) + typed; }, 60s))
        << round << read_bytes(first);
    EXPECT_EQ(read_bytes(second), second_chapters(second_number(start))) << round;
    EXPECT_TRUE(app.page_eventually(editor_keeps_focus)) << round;
    in_window(app, "type --delay 30 'nihao '");
    typed += as_typed("你好", "nihao ");
    EXPECT_TRUE(eventually([&] { return read_bytes(first) == first_chapters(first_number(start)) + typed; }, 60s))
        << round << read_bytes(first);
  }
}

INSTANTIATE_TEST_SUITE_P(Loaded, KeysAfterAFolderRenumber,
                         ::testing::Values(std::nullopt, std::optional{Engine::fcitx5_pinyin}),
                         [](const auto& info) { return input_method_name(info.param); });

}  // namespace
}  // namespace penwick::e2e
