// The commands of a document's typesetting. `read_typesetting` answers the
// stored style ranges with their token; `save_typesetting` replaces them only
// for the document's current text ("CONFLICT" otherwise), only with ranges
// that fit that text ("INVALID_TYPE_RANGE"), and only when the caller's token
// is that of the record stored now ("TYPE_CONFLICT"); checks run in this
// order. Both hold the workspace lock for their whole body; a failure writes
// nothing.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "ipc/app.hpp"
#include "ipc/reply.hpp"
#include "json/value.hpp"
#include "model/records.hpp"
#include "model/typesetting.hpp"

namespace penwick::ipc {

// The record stored for `at`, with its styles only when it was saved for
// `revision`. The document file itself is not read.
[[nodiscard]] std::expected<model::Typesetting, std::string> read_typesetting(Writer& writer, const model::Item& at,
                                                                              std::string_view revision);

// The new token, or none when no record remains. Also "READ_ONLY" for a
// read-only document, although only the manifest is written. The record's
// title-line flag becomes `title_line` when given, else stays.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> save_typesetting(
    Writer& writer, const model::Item& at, std::string_view revision, const std::optional<std::string>& token,
    const model::Styles& styles, std::optional<bool> title_line = std::nullopt);

[[nodiscard]] Reply run_read_typesetting(App& app, const json::Value& arguments);
[[nodiscard]] Reply run_save_typesetting(App& app, const json::Value& arguments);

}  // namespace penwick::ipc
