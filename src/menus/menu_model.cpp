/*
 * Builds the application menu tree as plain NativeMenuItem values from the appearance flags,
 * choosing each label in Chinese or English through a Labels functor. Small helpers each fill in
 * one kind of item. The per-menu builders compose them, and build_menu_model returns the five
 * top-level submenus in a fixed order. The ids set here are what the page acts on, while standard
 * items such as about, cut, copy, paste and select all carry none. about_info uses the same label
 * choice for the About box credits.
 */
#include "menus/menu_model.hpp"

namespace penwick::menus {
namespace {

using Kind = NativeMenuItem::Kind;

// Picks English when en is set, else Chinese, and copies the choice into an owned string.
struct Labels {
  bool en;
  [[nodiscard]] std::string operator()(std::string_view chinese, std::string_view english) const {
    return std::string(en ? english : chinese);
  }
};

// An ordinary command item: no accelerator text and enabled unless told otherwise.
NativeMenuItem item(std::string id, std::string label, std::string accelerator = {}, bool enabled = true) {
  return {.kind = Kind::normal, .id = std::move(id), .label = std::move(label),
          .accelerator = std::move(accelerator), .enabled = enabled};
}

// A check item: only its checked state is set here, and enabled keeps the NativeMenuItem default.
NativeMenuItem check(std::string id, std::string label, bool checked, std::string accelerator = {}) {
  return {.kind = Kind::check, .id = std::move(id), .label = std::move(label),
          .accelerator = std::move(accelerator), .checked = checked};
}

// Standard items carry a kind and label but no id, so their action comes from the kind.
NativeMenuItem standard(Kind kind, std::string label = {}) { return {.kind = kind, .label = std::move(label)}; }

NativeMenuItem separator() { return {.kind = Kind::separator}; }

// The nested submenus built below pass an empty id. Only the five top-level submenus get one.
NativeMenuItem submenu(std::string id, std::string label, std::vector<NativeMenuItem> items, bool enabled = true) {
  return {.kind = Kind::submenu, .id = std::move(id), .label = std::move(label), .enabled = enabled,
          .items = std::move(items)};
}

// "folder", "import" and "export" followed by "-" and a format; the Images
// entry exists only under Export Folder and is never enabled.
NativeMenuItem file_kind_submenu(std::string_view prefix, std::string label, bool enabled, bool with_images,
                                 const Labels& text) {
  std::vector<NativeMenuItem> items;
  // Images goes first and is disabled whatever `enabled` says.
  if (with_images) items.push_back(item("folder-png", text("图片", "Images"), {}, false));
  for (std::string_view format : {"doc", "pdf", "md", "txt"}) {
    std::string upper;
    // Uppercases by ASCII offset, so "pdf" becomes "PDF". This holds only because every format
    // listed is lowercase letters.
    for (char c : format) upper += static_cast<char>(c - 'a' + 'A');
    // Gives ids such as "export-pdf", "import-md" or "folder-txt". Each format item shares the
    // submenu's enabled flag.
    items.push_back(item(std::string(prefix) + "-" + std::string(format), upper, {}, enabled));
  }
  return submenu({}, std::move(label), std::move(items), enabled);
}

NativeMenuItem brand_menu(const Labels& text) {
  // The brand label is "Penwick" in both languages. Quit uses the shared id and accelerator
  // constants from the header.
  return submenu("brand", "Penwick",
                 {standard(Kind::about, text("关于 Penwick", "About Penwick")),
                  item("settings", text("设置", "Settings"), "CmdOrCtrl+Comma"),
                  item(std::string(quit_id), text("退出", "Quit"), std::string(quit_accelerator))});
}

NativeMenuItem file_menu(const AppearanceFlags& flags, const Labels& text) {
  // Lock and Version History are always disabled, and Import is always enabled. Export Folder
  // follows flags.folder and Export follows flags.doc.
  return submenu("file", text("文件", "File"),
                 {item("new", text("新建文稿", "New Manuscript"), "CmdOrCtrl+N"),
                  item("folder", text("新建文件夹", "New Folder"), "CmdOrCtrl+Shift+N"),
                  item("mount", text("添加文件夹", "Add Folder"), "CmdOrCtrl+Shift+O"),
                  separator(),
                  item("lock", text("文件夹加锁", "Lock Folder"), {}, false),
                  file_kind_submenu("folder", text("导出文件夹", "Export Folder"), flags.folder, true, text),
                  separator(),
                  item("history", text("历史版本", "Version History"), "CmdOrCtrl+Shift+H", false),
                  separator(),
                  file_kind_submenu("import", text("导入", "Import"), true, false, text),
                  file_kind_submenu("export", text("导出", "Export"), flags.doc, false, text)});
}

NativeMenuItem edit_menu(const AppearanceFlags& flags, const Labels& text) {
  // Find is enabled only while a document is open. Cut, copy, paste and select all are standard
  // items, while Paste as Plain Text is an ordinary item with its own id.
  return submenu("edit", text("编辑", "Edit"),
                 {item("undo", text("撤销", "Undo"), std::string(undo_accelerator)),
                  item("redo", text("重做", "Redo"), std::string(redo_accelerator)),
                  separator(),
                  standard(Kind::cut, text("剪切", "Cut")),
                  standard(Kind::copy, text("复制", "Copy")),
                  standard(Kind::paste, text("粘贴", "Paste")),
                  item("paste-plain", text("纯文本粘贴", "Paste as Plain Text"), "CmdOrCtrl+Alt+Shift+V"),
                  standard(Kind::select_all, text("全选", "Select All")),
                  separator(),
                  item("find", text("查找", "Find"), "CmdOrCtrl+F", flags.doc),
                  item("search", text("全书查找与替换", "Find and Replace in Library"), "CmdOrCtrl+Shift+F")});
}

NativeMenuItem view_menu(const AppearanceFlags& flags, const Labels& text) {
  // Day and Night are check items with exactly one checked; flags.dark false checks Day. Chinese
  // and English work the same way from flags.en.
  return submenu("view", text("显示", "View"),
                 {check("focus", text("专注模式", "Focus Mode"), flags.focus, "CmdOrCtrl+Shift+J"),
                  submenu({}, text("外观", "Appearance"),
                          {check("day", text("白天", "Day"), !flags.dark), check("night", text("深夜", "Night"), flags.dark)}),
                  submenu({}, text("语言", "Language"),
                          {check("zh", text("中文", "Chinese"), !flags.en), check("en", text("英语", "English"), flags.en)}),
                  submenu({}, text("视图", "Window View"),
                          {item("minimize", text("最小化", "Minimize"), "CmdOrCtrl+M"),
                           item("fit", text("适合", "Zoom to Fit")),
                           item("fullscreen", text("全屏", "Full Screen"), "F11")})});
}

NativeMenuItem help_menu(const Labels& text) {
  return submenu("help", text("帮助", "Help"),
                 {item("guide", text("使用说明", "User Guide")), item("keys", text("常用快捷键", "Keyboard Shortcuts"))});
}

}  // namespace

// One Labels value built from flags.en serves every submenu, so all labels are in the same
// language.
std::vector<NativeMenuItem> build_menu_model(const AppearanceFlags& flags) {
  const Labels text{flags.en};
  return {brand_menu(text), file_menu(flags, text), edit_menu(flags, text), view_menu(flags, text), help_menu(text)};
}

// The language comes from `en` alone, not from any AppearanceFlags. The credits are two lines
// joined by "\n".
platform::gui::AboutInfo about_info(bool en, std::string_view product_name, std::string_view version) {
  const Labels text{en};
  return {.name = std::string(product_name),
          .version = std::string(version),
          .credits = text("开发：Penwick 开发者\n版权所有 © Penwick 开发者", "Developed by the Penwick developers\n"
                                                                          "© The Penwick developers")};
}

}  // namespace penwick::menus
