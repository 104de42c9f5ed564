// The welcome letter. Sections: the stock letters; finding a copy of the
// letter at the top of the library (first start); bringing a recorded letter
// up to date (later starts).
#include "entries/welcome.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <utility>

#include "entries/entries.hpp"
#include "entries/folder_check.hpp"
#include "files/files.hpp"
#include "folder_tidy/folder_tidy.hpp"
#include "library/locks.hpp"
#include "library/names.hpp"
#include "platform/file_system.hpp"
#include "platform/folders.hpp"
#include "platform/metadata.hpp"
#include "text/revision.hpp"

namespace penwick::entries {
namespace {

namespace fs = std::filesystem;

// ---- The stock letters ----

constexpr std::string_view chinese_text =
    "# 写给用户的一封信\n"
    "\n"
    "你好，欢迎使用 Penwick。\n"
    "\n"
    "Penwick 是为长篇写作准备的：每一章、每一份资料都是文稿箱里的一个 Markdown 文件，"
    "用任何文本编辑器都能打开，也能随时备份或同步。\n"
    "\n"
    "## 从这里开始\n"
    "\n"
    "- 在左侧的文稿箱里新建文件夹和文稿，拖动它们来安排顺序。\n"
    "- 文稿的第一行就是它在目录里显示的标题。\n"
    "- 写作时内容会自动保存，不必担心忘记保存。\n"
    "- 想把别处的文件夹也放进来，可以把它挂载到文稿箱旁边。\n"
    "\n"
    "## 一些小帮手\n"
    "\n"
    "- 灵感：随手记下想法，它们和文稿箱放在一起，不会混进正文。\n"
    "- 标签：给文稿加上标签，按人物、线索或进度很快就能找到。\n"
    "- 拆分章节：把一份长稿按标题拆成一章一个文件。\n"
    "- 废纸篓：删除的内容先进入废纸篓，需要时可以恢复。\n"
    "- 排版与导出：完稿后可以预览版式，并导出为 Word 文档。\n"
    "\n"
    "这封信本身也是一份普通文稿，读完可以随意修改或删除。\n"
    "\n"
    "祝写作愉快！\n";

constexpr std::string_view english_text =
    "# A letter to Penwick users\n"
    "\n"
    "Hello, and welcome to Penwick.\n"
    "\n"
    "Penwick is made for long-form writing. Every chapter and every note is a plain Markdown file in your "
    "library folder, so any text editor can open it, and you can back it up or sync it however you like.\n"
    "\n"
    "## Getting started\n"
    "\n"
    "- Create folders and documents in the library on the left, and drag them to arrange their order.\n"
    "- The first line of a document is the title shown in the library.\n"
    "- Your text is saved as you type; there is no need to remember to save.\n"
    "- To work with a folder kept somewhere else, mount it beside the library.\n"
    "\n"
    "## A few helpers\n"
    "\n"
    "- Ideas: jot down a thought at any time; ideas are kept with the library, apart from your chapters.\n"
    "- Tags: label documents by character, plot thread or progress, and find them again quickly.\n"
    "- Split into chapters: turn one long manuscript into one file per chapter by its headings.\n"
    "- Trash: whatever you delete goes to the trash first and can be restored from there.\n"
    "- Typesetting and export: preview the page layout of a finished manuscript and export it as a Word "
    "document.\n"
    "\n"
    "This letter is an ordinary document too. Once you have read it, feel free to change it or delete it.\n"
    "\n"
    "Happy writing!\n";

// The earlier versions are the first, shorter letters of each language.
constexpr std::array<StockLetter, 2> stock_letters{{
    {.file_name = "写给用户的一封信.md",
     .text = chinese_text,
     .earlier_length = 296,
     .earlier_revision = "7c846b7df1bf7ef0baadf309dccebb1e08619638c56864176eac36d705429331"},
    {.file_name = "A letter to Penwick users.md",
     .text = english_text,
     .earlier_length = 315,
     .earlier_revision = "79e76f2f32b8971cff217a27c8f0e818f8bf75e79d8058ed2fa6ae081823ca47"},
}};

model::Item library_item(std::string rel) { return model::Item{std::string(library::managed_root), std::move(rel)}; }

// ---- First start ----

// Digits with at most one leading "+", fitting in 64 bits.
bool is_copy_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint64_t number = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, number);
  return !text.empty() && error == std::errc{} && stop == end;
}

// The letter's own name, or its stem, a blank, a number and ".md". Such a name
// is valid UTF-8 whenever the letter's name is.
bool is_copy_name(std::string_view name, const StockLetter& letter) {
  if (name == letter.file_name) return true;
  const std::string_view stem = library::split_name(letter.file_name).stem;
  constexpr std::string_view extension = ".md";
  if (!name.starts_with(stem) || !name.ends_with(extension)) return false;
  name.remove_prefix(stem.size());
  name.remove_suffix(extension.size());
  if (!name.starts_with(' ')) return false;
  name.remove_prefix(1);
  return is_copy_number(name);
}

// Whether the file holds exactly the letter; what cannot be read does not.
bool holds_letter(const fs::path& path, const StockLetter& letter) {
  auto metadata = platform::file_metadata(path);
  if (!metadata || metadata->size != letter.text.size()) return false;
  auto bytes = platform::read_file(path);
  return bytes && *bytes == letter.text;
}

// The first entry at the top of the library that is a copy of the letter, in
// listing order.
std::expected<std::optional<std::string>, std::string> find_copy(const fs::path& library_folder,
                                                                 const StockLetter& letter) {
  auto entries = platform::list_folder(library_folder);
  if (!entries) return std::unexpected(entries.error());
  for (platform::FolderEntry& entry : *entries) {
    // Only regular files: a FIFO or device would hang the reader.
    if (entry.kind != platform::EntryKind::regular || !is_copy_name(entry.name, letter)) continue;
    if (holds_letter(library_folder / entry.name, letter)) return std::move(entry.name);
  }
  return std::nullopt;
}

std::expected<std::optional<model::Item>, std::string> place_letter(library::Workspace& workspace,
                                                                    const StockLetter& letter) {
  auto copy = find_copy(workspace.settings.managed, letter);
  if (!copy) return std::unexpected(copy.error());
  std::string rel;
  if (*copy) {
    rel = std::move(**copy);
  } else {
    auto created = create_entry(workspace, library_item(""), letter.file_name, letter.text);
    if (!created) return std::unexpected(created.error());
    rel = std::move(created->rel);
  }

  workspace.settings.welcome_file = rel;
  if (auto saved = library::save_workspace(workspace); !saved) {
    workspace.settings.welcome_file.reset();
    return std::unexpected(saved.error());
  }
  return library_item(std::move(rel));
}

// ---- Later starts ----

bool is_known_length(std::uint64_t size) {
  for (const StockLetter& letter : stock_letters) {
    if (size == letter.text.size() || size == letter.earlier_length) return true;
  }
  return false;
}

// The recorded letter while it still holds a stock text, an earlier one
// replaced first; none for anything else.
std::expected<std::optional<model::Item>, std::string> refresh_letter(const library::Workspace& workspace,
                                                                      const std::string& rel) {
  const model::Item item = library_item(rel);
  auto path = library::resolve_item(workspace, item);
  if (!path) return std::nullopt;
  auto kind = platform::entry_kind(*path, platform::Links::no_follow);
  if (!kind || *kind != platform::EntryKind::regular) return std::nullopt;
  auto metadata = platform::file_metadata(*path);
  if (!metadata || !is_known_length(metadata->size)) return std::nullopt;

  auto content = files::read_text_file(*path);
  if (!content) return std::unexpected(content.error());
  for (const StockLetter& letter : stock_letters) {
    if (*content == letter.text) return item;
  }
  const std::string revision = text::content_revision(*content);
  for (const StockLetter& letter : stock_letters) {
    if (content->size() != letter.earlier_length || revision != letter.earlier_revision) continue;
    auto written = files::write_file_if_unchanged(*path, revision, letter.text);
    if (!written) return std::unexpected(written.error());
    return item;
  }
  return std::nullopt;
}

}  // namespace

const StockLetter& stock_letter(Language language) {
  return stock_letters[language == Language::english ? 1 : 0];
}

std::expected<std::optional<model::Item>, std::string> ensure_welcome_letter(library::Workspace& workspace,
                                                                              Language language) {
  // Two first starts at once must place one letter, not one each.
  auto workspace_lock = library::lock_workspace_file(workspace);
  if (!workspace_lock) return std::unexpected(workspace_lock.error());
  auto library_lock = folder_tidy::lock_roots_for_change(workspace, {library::managed_root});
  if (!library_lock) return std::unexpected(library_lock.error());
  if (!is_folder(workspace.settings.managed)) return std::nullopt;
  if (workspace.settings.welcome_file) return refresh_letter(workspace, *workspace.settings.welcome_file);
  return place_letter(workspace, stock_letter(language));
}

}  // namespace penwick::entries
