// The read-only preview of one trashed entry: the names inside a folder, or
// a document page by page. A page never reads more than `trash_page_bytes`
// from the file, so paging through a large document costs the same per page.
#include <algorithm>

#include "errors/codes.hpp"
#include "library/names.hpp"
#include "outline_store/manifest_store.hpp"
#include "platform/file_range.hpp"
#include "platform/folders.hpp"
#include "text/utf8.hpp"
#include "trash/trash.hpp"

namespace penwick::trash {
namespace {

// The visible names directly inside the folder, sorted by bytes, one a line.
std::expected<model::TrashPage, std::string> folder_page(const fs::path& folder) {
  auto entries = platform::list_folder(folder);
  if (!entries) return std::unexpected(entries.error());
  std::vector<std::string> names;
  for (const platform::FolderEntry& entry : *entries) {
    // Special files are left out with the links: nothing in the trash is
    // ever opened through them.
    const bool shown = entry.kind == platform::EntryKind::regular || entry.kind == platform::EntryKind::folder;
    if (shown && !entry.name.starts_with('.')) names.push_back(text::replace_invalid_utf8(entry.name));
  }
  std::ranges::sort(names);
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += '\n';
    text += name;
  }
  return model::TrashPage{.text = std::move(text), .next = std::nullopt, .folder = true};
}

// The page's text out of the bytes read: all of them when they are UTF-8;
// when only the last character is cut off by the page's end and the file goes
// on, the part before it, whose bytes then start the next page.
std::expected<std::string, std::string> page_text(std::string bytes, bool file_goes_on) {
  const std::optional<errors::Utf8Error> fault = text::validate_utf8(bytes);
  if (!fault) return bytes;
  const bool cut_at_page_end = !fault->error_length.has_value();
  if (!cut_at_page_end || !file_goes_on) return std::unexpected(std::string(invalid_utf8));
  bytes.resize(fault->valid_up_to);
  return bytes;
}

std::expected<model::TrashPage, std::string> document_page(const fs::path& document, std::uint64_t offset) {
  auto range = platform::read_file_range(document, offset, trash_page_bytes);
  if (!range) return std::unexpected(range.error());
  if (offset > range->file_size) return std::unexpected(std::string(errors::invalid_path));
  const bool file_goes_on = offset + range->bytes.size() < range->file_size;
  auto text = page_text(std::move(range->bytes), file_goes_on);
  if (!text) return std::unexpected(text.error());
  const std::uint64_t next = offset + text->size();
  return model::TrashPage{
      .text = std::move(*text),
      .next = next < range->file_size ? std::optional(next) : std::nullopt,
      .folder = false,
  };
}

}  // namespace

std::expected<model::TrashPage, std::string> preview_trash_entry(const outline_store::RootContext& root,
                                                                std::string_view key, std::uint64_t offset) {
  if (!is_valid_trash_key(key)) return std::unexpected(std::string(invalid_trash_entry));
  auto loaded = outline_store::load_manifest(root);
  if (!loaded) return std::unexpected(loaded.error());
  if (!loaded->manifest.trash.contains(std::string(key))) return std::unexpected(std::string(invalid_trash_entry));

  auto trash_folder = trash_folder_path(root.root);
  if (!trash_folder) return std::unexpected(trash_folder.error());
  const fs::path entry = *trash_folder / std::string(key);
  auto kind = platform::entry_kind(entry, platform::Links::no_follow);
  if (!kind) return std::unexpected(kind.error());
  if (*kind == platform::EntryKind::link) return std::unexpected(std::string(errors::invalid_path));
  if (*kind == platform::EntryKind::folder) return folder_page(entry);
  return document_page(entry, offset);
}

}  // namespace penwick::trash
