// A document's stored typesetting in its root's manifest: the record kept
// under the document's rel in the `typography` map, what `read_typesetting`
// answers from it, and the guarded replacement `save_typesetting` makes.
//
// Every function here loads the manifest afresh and runs while the caller
// holds the workspace lock. Errors of `load_manifest` and `save_manifest` are
// answered unchanged ("CONFLICT" when the manifest changed on disk since it
// was loaded, which then stays as it is).
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "model/manifest.hpp"
#include "model/typesetting.hpp"
#include "outline_store/root_context.hpp"

namespace penwick::typography {

// Styles that `valid_styles` refuses for the document's text.
inline constexpr std::string_view invalid_type_range = "INVALID_TYPE_RANGE";
// The stored record is not the one whose token the caller holds.
inline constexpr std::string_view type_conflict = "TYPE_CONFLICT";

// The root's `typography` map, rel → record, exactly as stored: take ranges
// from a record only through `usable_styles`.
[[nodiscard]] std::expected<model::Typography, std::string> load_typography(const outline_store::RootContext& root);

// The record stored for `rel`, or none.
[[nodiscard]] std::expected<std::optional<model::Stored>, std::string> load_stored(
    const outline_store::RootContext& root, std::string_view rel);

// What `read_typesetting` answers for `record` to an interface that holds the
// document at `revision`: a record for another revision gives no styles (its
// ranges belong to another text) but still its token and title-line flag.
[[nodiscard]] model::Typesetting typesetting_answer(const std::optional<model::Stored>& record,
                                                    std::string_view revision);

// Replaces the record of `rel` when `token` is the token of the record stored
// now (none for none), else `type_conflict` with nothing written. The new
// record holds `styles` for `revision` and the title-line flag `title_line`
// when given, else the stored one (a copy of a manuscript takes the flag of
// the one it copies); when `styles` holds no kind and that flag is off, the
// record is removed.
// The manifest is saved in every case that passes the check. Answers the new
// record's token, none after a removal. `styles` must have passed
// `valid_styles` against the document's text.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> store_styles(
    const outline_store::RootContext& root, std::string_view rel, std::string_view revision,
    const std::optional<std::string>& token, const model::Styles& styles, std::optional<bool> title_line = std::nullopt);

}  // namespace penwick::typography
