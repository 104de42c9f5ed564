// The paged Word preview: `prepare_word` lays out one revision of a document
// under a token, `word_pages` serves batches of its pages, `release_word`
// drops it. The preview state is never locked together with the writer
// state; the layout runs outside every lock.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "ipc/app.hpp"
#include "ipc/commands.hpp"
#include "model/records.hpp"
#include "model/typesetting.hpp"
#include "word_preview/preview.hpp"

namespace penwick::ipc {

// The body of a preparation whose entry `cancel` belongs to: reads the
// document ("CONFLICT" when its revision is not `revision`), takes its stored
// bands only while they belong to that revision (its title-line flag
// always), lays it out and stores the layout in its entry. The errors of
// resolving, reading and the typesetting read; "PREVIEW_CANCELLED" when a
// newer preparation or a release came first.
[[nodiscard]] std::expected<model::PreparedPreview, std::string> prepare_word(
    App& app, const model::Item& at, std::string_view revision, const model::WordStyle& style,
    std::string_view token, const word_preview::CancelFlag& cancel);

// Claims the preview slot within the dispatcher's call, then lays out on the pool.
[[nodiscard]] Started start_prepare_word(App& app, const json::Value& arguments);
[[nodiscard]] Reply run_word_pages(App& app, const json::Value& arguments);
// Answered within the dispatcher's call.
[[nodiscard]] Started start_release_word(App& app, const json::Value& arguments);

}  // namespace penwick::ipc
