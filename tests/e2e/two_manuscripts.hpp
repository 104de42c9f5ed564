// The library the key tests type into: two manuscripts, 甲 and 乙, the first
// opened with the caret at its end; and the clicks those tests share.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "harness.hpp"
#include "support/test_support.hpp"

namespace penwick::e2e {

// The open manuscript's text as the editor shows it.
inline const std::string shown = "document.querySelector('.cm-content').textContent";

struct TwoManuscripts {
  penwick::testing::TempFolder home;
  Profile profile{home.path()};
  fs::path first = profile.library() / "甲.md";
  fs::path second = profile.library() / "乙.md";
  fs::path untitled = profile.library() / "无标题文稿.md";

  TwoManuscripts() {
    fs::create_directories(profile.library());
    penwick::testing::write_bytes(first, "甲稿\n");
    penwick::testing::write_bytes(second, "乙稿\n");
  }

  void open_first(AppRun& app) const {
    EXPECT_TRUE(app.page_eventually("document.querySelector('[data-tree-rel=\"甲.md\"]') !== null"));
    click_on(app, "[data-tree-rel=\"甲.md\"]");
    EXPECT_TRUE(app.page_eventually(shown + ".startsWith('甲稿')"));
    press_keys(app, "ctrl+End");
  }
};

// The selector of the tree row of the entry `rel`.
inline std::string row_named(const std::string& rel) { return "[data-tree-rel=\"" + rel + "\"]"; }

// The xdotool actions of a real click on the element `selector` matches, to run after others.
inline std::string click_at(AppRun& app, const std::string& selector) {
  return pointer_command(app, point_in(app, selector), "click 1");
}

// Opens the row menu of `row` by a right-click and clicks its entry `label`.
inline void choose_from_row_menu(AppRun& app, const std::string& row, const std::string& label) {
  ASSERT_TRUE(app.page_eventually("document.querySelector(" + js_literal(row) + ") !== null", 60s));
  click_on(app, row, "click 3");
  ASSERT_TRUE(app.page_eventually("document.querySelector('.context-menu') !== null"));
  app.eval("[...document.querySelectorAll('.context-menu button')].find((b) => b.textContent === " + js_literal(label) +
           ").dataset.chosen = 'yes'; return null;");
  click_on(app, ".context-menu [data-chosen=yes]");
}

}  // namespace penwick::e2e
