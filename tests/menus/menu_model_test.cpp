/*
 * Tests build_menu_model, which turns a set of appearance flags into a tree of native menu items:
 * five top-level submenus, labels in one of two languages, check marks for theme, language and
 * focus, and enabled states that follow whether a document or a folder is open. The by_id helper
 * flattens the tree so tests can reach any item by id. The submenu_labelled helper finds submenus
 * by label instead. Lookups use map::at, which throws on an unknown id, so an id renamed in the
 * model fails these tests at the lookup.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "menus/menu_model.hpp"

namespace penwick::menus {
namespace {

using Kind = NativeMenuItem::Kind;

// Every item with an id, wherever it stands.
std::map<std::string, const NativeMenuItem*> by_id(const std::vector<NativeMenuItem>& menu) {
  // The pointers point into the vector passed in, so the map is only usable while that menu lives;
  // each test keeps its menu in a local for that reason.
  std::map<std::string, const NativeMenuItem*> found;
  // walk is a std::function rather than a plain lambda so it can call itself; it descends into the
  // children of every item, not only submenus.
  std::function<void(const std::vector<NativeMenuItem>&)> walk = [&](const std::vector<NativeMenuItem>& items) {
    for (const auto& item : items) {
      // Items with an empty id are not indexed. If an id repeats, the one visited last overwrites
      // the earlier entry.
      if (!item.id.empty()) found[item.id] = &item;
      walk(item.items);
    }
  };
  walk(menu);
  return found;
}

// Searches the given list and one level below it, returning the first match. It throws when
// nothing matches, and gtest reports that as a failure of the test.
const NativeMenuItem& submenu_labelled(const std::vector<NativeMenuItem>& items, const std::string& label) {
  for (const auto& item : items) {
    if (item.kind == Kind::submenu && item.label == label) return item;
    if (item.kind == Kind::submenu) {
      for (const auto& inner : item.items) {
        if (inner.kind == Kind::submenu && inner.label == label) return inner;
      }
    }
  }
  throw std::runtime_error("no submenu " + label);
}

TEST(MenuModel, AllFlagsOff) {
  // An empty flag set means Chinese labels, day theme, no open document and no folder.
  const auto menu = build_menu_model({});
  // ASSERT rather than EXPECT, so the loop below never indexes past the end.
  ASSERT_EQ(menu.size(), 5u);
  const char* top[] = {"brand", "file", "edit", "view", "help"};
  const char* labels[] = {"Penwick", "文件", "编辑", "显示", "帮助"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(menu[i].id, top[i]);
    EXPECT_EQ(menu[i].label, labels[i]);
    EXPECT_EQ(menu[i].kind, Kind::submenu);
  }
  const auto items = by_id(menu);
  // With no flags, the day theme and the Chinese language carry the check marks.
  EXPECT_TRUE(items.at("day")->checked);
  EXPECT_FALSE(items.at("night")->checked);
  EXPECT_TRUE(items.at("zh")->checked);
  EXPECT_FALSE(items.at("en")->checked);
  EXPECT_FALSE(items.at("focus")->checked);
  // Find and every export need an open document or folder, so all are disabled with both flags
  // off.
  EXPECT_FALSE(items.at("find")->enabled);
  for (const char* id : {"export-doc", "export-pdf", "export-md", "export-txt", "folder-doc", "folder-txt"}) {
    EXPECT_FALSE(items.at(id)->enabled) << id;
  }
  // Import, new and search are enabled whatever the state.
  for (const char* id : {"import-doc", "import-pdf", "import-md", "import-txt", "new", "search"}) {
    EXPECT_TRUE(items.at(id)->enabled) << id;
  }
  // menu[1] is the file menu. Its export submenus carry their own enabled flag, which follows the
  // items inside them.
  EXPECT_FALSE(submenu_labelled(menu[1].items, "导出").enabled);
  EXPECT_FALSE(submenu_labelled(menu[1].items, "导出文件夹").enabled);
  EXPECT_TRUE(submenu_labelled(menu[1].items, "导入").enabled);
}

TEST(MenuModel, EnglishLabelsButTheBrandAndFormats) {
  // Only en is set. The brand label and format names such as DOC are expected to stay the same in
  // both languages.
  const auto menu = build_menu_model({.en = true});
  EXPECT_EQ(menu[0].label, "Penwick");
  EXPECT_EQ(menu[1].label, "File");
  const auto items = by_id(menu);
  EXPECT_EQ(items.at("new")->label, "New Manuscript");
  EXPECT_EQ(items.at("paste-plain")->label, "Paste as Plain Text");
  EXPECT_EQ(items.at("import-doc")->label, "DOC");
  EXPECT_TRUE(items.at("en")->checked);
  EXPECT_FALSE(items.at("zh")->checked);
  // The first item under the brand menu has the about kind, not a plain item.
  EXPECT_EQ(menu[0].items[0].kind, Kind::about);
  EXPECT_EQ(menu[0].items[0].label, "About Penwick");
}

TEST(MenuModel, DocumentAndFolderStatesEnableTheirItems) {
  // An open document enables find and the document exports, but folder exports still follow the
  // folder flag alone.
  const auto doc_menu = build_menu_model({.doc = true});
  auto items = by_id(doc_menu);
  EXPECT_TRUE(items.at("find")->enabled);
  EXPECT_TRUE(items.at("export-txt")->enabled);
  EXPECT_FALSE(items.at("folder-doc")->enabled);

  // The folder flag enables the folder exports except folder-png, which stays disabled here too.
  const auto folder_menu = build_menu_model({.dark = true, .focus = true, .folder = true});
  items = by_id(folder_menu);
  EXPECT_TRUE(items.at("folder-doc")->enabled);
  EXPECT_TRUE(items.at("folder-txt")->enabled);
  EXPECT_FALSE(items.at("folder-png")->enabled);
  EXPECT_TRUE(items.at("night")->checked);
  EXPECT_TRUE(items.at("focus")->checked);
}

TEST(MenuModel, SomeItemsAreNeverEnabled) {
  // 32 is every combination of the five flags, one bit each in declaration order. For example,
  // flags = 9 is binary 01001, which sets en and doc.
  for (int flags = 0; flags < 32; ++flags) {
    const auto menu = build_menu_model({.en = (flags & 1) != 0, .dark = (flags & 2) != 0, .focus = (flags & 4) != 0,
                                        .doc = (flags & 8) != 0, .folder = (flags & 16) != 0});
    const auto items = by_id(menu);
    // These three ids are expected to be disabled in all 32 combinations.
    for (const char* id : {"lock", "history", "folder-png"}) EXPECT_FALSE(items.at(id)->enabled) << id;
  }
}

TEST(MenuModel, IdsAndAccelerators) {
  const auto menu = build_menu_model({});
  const auto items = by_id(menu);
  // An empty string asserts that the item has no accelerator. Fullscreen is the one entry bound to
  // a bare key.
  const std::map<std::string, std::string> accelerators = {
      {"settings", "CmdOrCtrl+Comma"},   {"quit", "CmdOrCtrl+Q"},         {"new", "CmdOrCtrl+N"},
      {"folder", "CmdOrCtrl+Shift+N"},   {"mount", "CmdOrCtrl+Shift+O"},  {"history", "CmdOrCtrl+Shift+H"},
      {"undo", "CmdOrCtrl+Z"},           {"redo", "CmdOrCtrl+Shift+Z"},   {"paste-plain", "CmdOrCtrl+Alt+Shift+V"},
      {"find", "CmdOrCtrl+F"},           {"search", "CmdOrCtrl+Shift+F"}, {"focus", "CmdOrCtrl+Shift+J"},
      {"minimize", "CmdOrCtrl+M"},       {"fullscreen", "F11"},           {"fit", ""},
      {"guide", ""},                     {"keys", ""},                    {"day", ""},
  };
  for (const auto& [id, accelerator] : accelerators) EXPECT_EQ(items.at(id)->accelerator, accelerator) << id;
  // Counts distinct non-empty ids; two items sharing an id would collapse into one entry and lower
  // this count.
  EXPECT_EQ(items.size(), 40u);  // the menu's whole vocabulary of ids
}

// Builds twice from the same flags and compares every id's label, accelerator, enabled and checked
// fields.
TEST(MenuModel, SameFlagsSameMenu) {
  const AppearanceFlags flags{.en = true, .doc = true};
  const auto first = build_menu_model(flags);
  const auto second = build_menu_model(flags);
  const auto a = by_id(first);
  const auto b = by_id(second);
  // ASSERT on the size first, so a differing id set fails here rather than in the per-item loop.
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [id, item] : a) {
    EXPECT_EQ(item->label, b.at(id)->label);
    EXPECT_EQ(item->accelerator, b.at(id)->accelerator);
    EXPECT_EQ(item->enabled, b.at(id)->enabled);
    EXPECT_EQ(item->checked, b.at(id)->checked);
  }
}

}  // namespace
}  // namespace penwick::menus
