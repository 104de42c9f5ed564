// The welcome letter: on the first start a stock letter in the interface's
// language is put at the top of the library folder and remembered in the
// workspace file; on later starts it is found again, an untouched earlier
// stock version is brought up to date, and it is handed back to be opened.
// A letter the writer has changed belongs to the writer: it is never
// replaced, and the program never deletes a letter.
//
// Runs while the caller holds the workspace lock, and holds the workspace
// file's lock and the library's root lock (library/locks.hpp), taken as
// `folder_tidy::lock_roots_for_change` takes it.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "library/workspace.hpp"
#include "model/records.hpp"

namespace penwick::entries {

enum class Language { chinese, english };

struct StockLetter {
  std::string_view file_name;
  std::string_view text;  // Markdown, UTF-8
  // The earlier stock text of this letter, known by its length and revision
  // only; a letter still holding it is replaced by `text`.
  std::size_t earlier_length;
  std::string_view earlier_revision;
};

[[nodiscard]] const StockLetter& stock_letter(Language language);

// First start (no letter recorded): reuses a byte-identical copy of the stock
// letter at the top of the library (named as the letter, or its stem, a blank,
// a number and ".md"), or writes the letter under a free name; records its
// rel and saves the workspace. Later starts: answers the recorded letter while
// it still holds a current stock text, replaces an earlier stock text first,
// and answers none for anything else (a letter changed, moved or gone);
// `language` plays no part then.
//
// None, with nothing changed, when the library folder is no folder. Errors:
// those of `lock_workspace_file`, or "LIBRARY_BUSY";
// the I/O error text of listing the library; those of `create_entry` (and of
// reading or replacing the letter on a later start); the save's error (the
// record is taken back; a letter just written stays and is found as a copy on
// the next start).
[[nodiscard]] std::expected<std::optional<model::Item>, std::string> ensure_welcome_letter(
    library::Workspace& workspace, Language language);

}  // namespace penwick::entries
