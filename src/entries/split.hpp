// Splitting a manuscript into one file per chapter: the plan's editor
// positions cut the stored bytes, and each part goes unchanged (line breaks,
// a leading byte-order mark in the first part) into a numbered file inside a
// volume folder of a new result folder next to where the writer chose. The
// result is built inside a hidden staging folder and appears through one rename,
// so the library never shows a half-written split. The manuscript itself is
// only read.
//
// Runs while the caller holds the workspace lock; `split_entry` holds the
// locks of both roots it works in, taken as `lock_and_resolve` takes them.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/workspace.hpp"
#include "platform/leftovers.hpp"
#include "model/records.hpp"

namespace penwick::entries {

namespace fs = std::filesystem;

// An empty plan, a first part not at 0, or a part not after the one before.
inline constexpr std::string_view stale_split_plan = "拆分计划已失效，请重新预览";
inline constexpr std::string_view position_past_end = "编辑位置超过文稿末尾";
// Between the two units of one character, or before an earlier position.
inline constexpr std::string_view position_inside_character = "编辑位置位于无效的字符边界";

inline constexpr std::string_view split_staging_prefix = platform::split_staging_form.prefix;
inline constexpr std::size_t split_staging_random_characters = platform::split_staging_form.random_characters;
// The result as it is built inside the staging folder.
inline constexpr std::string_view split_result_name = platform::split_staging_form.built_entry;

// The result folder: the base name and this suffix, then "-分章 2", "-分章 3"...
inline constexpr std::string_view split_folder_suffix = "-分章";
// The base name when the manuscript's stem is missing or not UTF-8.
inline constexpr std::string_view split_fallback_base = "作品";
// The folder of the parts that belong to no volume (group 0).
inline constexpr std::string_view split_front_folder = "000 卷前";

// The byte offset of each editor position (ascending; equal positions give
// equal offsets) in the stored `bytes`; a leading byte-order mark counts in
// the offsets but not in the positions, and the text's length gives the
// byte length. Errors: `position_past_end`, `position_inside_character`, or
// the UTF-8 error text for bytes that are not UTF-8.
[[nodiscard]] std::expected<std::vector<std::size_t>, std::string> split_offsets(
    std::string_view bytes, std::span<const std::size_t> positions);

// Splits `manuscript`, read at revision `expected`, by `plan` into a new
// folder inside `destination` and answers its path. The plan is checked
// before anything is read (`stale_split_plan`); then the errors of
// `read_text_file`, "CONFLICT" when the manuscript's revision differs before
// or after the parts are written, those of `split_offsets`, and the I/O error
// texts of building and placing the result ("无法创建新文稿..." for a part's
// file). After a failure `destination` holds nothing of the split.
[[nodiscard]] std::expected<fs::path, std::string> split_manuscript(const fs::path& manuscript,
                                                                    std::string_view expected,
                                                                    std::span<const model::Part> plan,
                                                                    const fs::path& destination);

// `split_manuscript` of the entry `at` into the folder `dir`: resolves `at`
// and then `dir`, splits, and answers the new folder in `dir`'s root
// ("INVALID_NAME" when its name is not text).
[[nodiscard]] std::expected<model::Item, std::string> split_entry(const library::Workspace& workspace,
                                                                  const model::Item& at, std::string_view expected,
                                                                  std::span<const model::Part> plan,
                                                                  const model::Item& dir);

}  // namespace penwick::entries
