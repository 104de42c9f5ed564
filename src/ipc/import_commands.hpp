// Outside files made into new manuscripts: `import_files` asks for them in the
// open dialog, `collect_drop` takes the files last dropped on the window.
// Both convert every file first, with no lock of the writer state held
// (Markdown and text as stored, Word documents and PDF files through their
// readers), and only then create one document per file in `dir` under the
// workspace lock, with the tree rebuilt in the same span.
//
// A failed conversion creates nothing. A failed creation keeps the documents
// made before it: nothing is rolled back.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/app.hpp"
#include "ipc/reply.hpp"
#include "json/value.hpp"
#include "model/enumerations.hpp"
#include "model/records.hpp"
#include "model/workspace.hpp"

namespace penwick::ipc {

// A file that is neither Markdown, text, a Word document nor a PDF, or a
// Markdown or text file that is not UTF-8.
inline constexpr std::string_view import_format = "IMPORT_FORMAT";

// The refreshed tree with the last new document selected; none when there
// was nothing to import (the workspace is then not even loaded).
using Imported = std::expected<std::optional<model::Outcome>, std::string>;

// Converts every path in order (the first failure ends the import), then
// creates the documents, each named by its file's stem made safe with ".md"
// and made free in `dir`. Errors: `import_format`; the read error text; the
// Word reader's and the PDF reader's errors; those of resolving `dir`,
// "NOT_FOLDER", the name checks and creating the file; the tree's.
[[nodiscard]] Imported import_paths(Writer& writer, const model::Item& dir, const std::vector<fs::path>& paths);

// Opens the open-file dialog ("Import manuscripts" or "导入文稿", one filter
// "Manuscript" with the extensions of `format`, several files) and imports
// what was chosen; none when the dialog is cancelled. The dialog's error
// ends the command.
[[nodiscard]] Imported import_files(Writer& writer, Dialogs& dialogs, const model::Item& dir, model::Format format,
                                    bool en);

// Takes the dropped files out of the writer state, leaving it empty, and
// imports them in the order of the drop.
[[nodiscard]] Imported collect_drop(Writer& writer, const model::Item& dir);

[[nodiscard]] Reply run_import_files(App& app, const json::Value& arguments);
// Takes `en` as well and does not use it.
[[nodiscard]] Reply run_collect_drop(App& app, const json::Value& arguments);

}  // namespace penwick::ipc
