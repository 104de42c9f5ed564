// `export_text`: one document, or every document of a folder or root joined
// into one text, written to a file chosen in the save dialog as Markdown,
// plain text or a Word document. Nothing in the library changes; the chosen
// file is written whole or left as it was.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "ipc/app.hpp"
#include "ipc/reply.hpp"
#include "model/enumerations.hpp"
#include "model/records.hpp"
#include "model/typesetting.hpp"

namespace penwick::ipc {

// The scope holds no document; no dialog opened.
inline constexpr std::string_view empty_folder = "EMPTY_FOLDER";
// The chosen file is one of the documents being exported; nothing written.
inline constexpr std::string_view export_source = "EXPORT_SOURCE";
// A PDF is made by printing; answered once the dialog has closed.
inline constexpr std::string_view use_print_to_pdf = "Use Print to PDF on this platform";

// True when written, false when the dialog was cancelled. The workspace lock
// is held only while the scope is listed and while the stored typesetting is
// read, never across the dialog.
[[nodiscard]] std::expected<bool, std::string> export_text(App& app, const model::Item& at, model::Format format,
                                                           bool en, const std::optional<model::WordStyle>& layout);

[[nodiscard]] Reply run_export_text(App& app, const json::Value& arguments);

}  // namespace penwick::ipc
