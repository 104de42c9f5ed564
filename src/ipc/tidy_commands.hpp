// The two commands of a folder tidy. `tidy_read` gives the tidy planner a
// document's current bytes with their revision; `tidy_folder` applies the
// whole plan. Both bodies run on the blocking pool.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "ipc/app.hpp"
#include "ipc/reply.hpp"
#include "ipc/writer.hpp"
#include "json/value.hpp"
#include "model/records.hpp"

namespace penwick::ipc {

// The document answer: the 64-character revision of the file's bytes, then
// the bytes exactly as stored (byte-order mark and "\r" kept). Holds the
// workspace lock only to resolve `at`; reads outside it and leaves no entry
// in the ring of recently read documents. Errors: those of
// `resolve_command_item`; files::not_plain_file for a folder or special file;
// files::not_utf8; the I/O error text of the read.
[[nodiscard]] std::expected<std::string, std::string> tidy_read(Writer& writer, const model::Item& at);

// Runs `folder_tidy::apply_folder_tidy` under the workspace lock, held for
// the whole work (loading the workspace first when needed). Errors: those of
// `with_workspace`, then those of the tidy unchanged.
[[nodiscard]] std::expected<void, std::string> tidy_folder(Writer& writer, const model::Item& folder,
                                                           const std::vector<model::Chapter>& chapters);

[[nodiscard]] Reply run_tidy_read(App& app, const json::Value& arguments);
[[nodiscard]] Reply run_tidy_folder(App& app, const json::Value& arguments);

}  // namespace penwick::ipc
