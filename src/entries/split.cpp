// Splitting a manuscript: the plan check, the byte offsets of the plan's
// positions, the names of volume folders and part files, building the parts
// in a staging folder, and placing the result under the first free name.
#include "entries/split.hpp"

#include "files/files.hpp"
#include "library/names.hpp"
#include "offsets/offsets.hpp"
#include "platform/file_system.hpp"
#include "platform/folders.hpp"
#include "platform/staging_folder.hpp"
#include "text/revision.hpp"
#include "text/utf8.hpp"

namespace penwick::entries {
namespace {

bool is_valid_plan(std::span<const model::Part> plan) {
  if (plan.empty() || plan.front().from != 0) return false;
  for (std::size_t i = 1; i < plan.size(); ++i) {
    if (plan[i].from <= plan[i - 1].from) return false;
  }
  return true;
}

// `number` in decimal with leading zeros up to `width` digits; wider numbers
// keep all their digits.
std::string zero_padded(std::size_t number, std::size_t width) {
  std::string digits = std::to_string(number);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

std::string volume_folder_name(const model::Part& part) {
  if (part.group == 0) return std::string(split_front_folder);
  return zero_padded(part.group, 3) + " " + library::safe_file_stem(part.volume);
}

// Numbered through the whole plan, so two parts with one title never collide.
std::string part_file_name(std::size_t place, const model::Part& part) {
  return zero_padded(place, 4) + " " + library::safe_file_stem(part.title) + ".md";
}

std::string base_name(const fs::path& manuscript) {
  const std::string stem = manuscript.stem().native();
  if (stem.empty() || text::validate_utf8(stem)) return std::string(split_fallback_base);
  return library::safe_file_stem(stem);
}

std::string result_name(std::string_view base, std::size_t attempt) {
  std::string name = std::string(base) + std::string(split_folder_suffix);
  if (attempt > 1) name += " " + std::to_string(attempt);
  return name;
}

// The manuscript's bytes, provided they still have the revision the plan was made on.
[[nodiscard]] std::expected<std::string, std::string> read_at_revision(const fs::path& manuscript,
                                                                       std::string_view expected) {
  auto bytes = files::read_text_file(manuscript);
  if (!bytes) return std::unexpected(bytes.error());
  if (text::content_revision(*bytes) != expected) return std::unexpected(std::string(files::conflict));
  return bytes;
}

// Part i takes the bytes from offsets[i] to offsets[i + 1].
[[nodiscard]] std::expected<void, std::string> write_parts(const fs::path& staging, std::span<const model::Part> plan,
                                                           std::string_view bytes,
                                                           std::span<const std::size_t> offsets) {
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const fs::path folder = staging / volume_folder_name(plan[i]);
    if (auto made = platform::create_folders(folder); !made) return std::unexpected(made.error());
    const std::string_view part = bytes.substr(offsets[i], offsets[i + 1] - offsets[i]);
    if (auto written = files::write_new_file(folder / part_file_name(i + 1, plan[i]), part); !written) {
      return std::unexpected(written.error());
    }
  }
  return {};
}

// Renames the built result to the first free result name. A name taken
// between the test and the rename (or a dangling link there) only moves the
// search on to the next number.
[[nodiscard]] std::expected<fs::path, std::string> place_result(const fs::path& result, const fs::path& destination,
                                                                std::string_view base) {
  for (std::size_t attempt = 1;; ++attempt) {
    fs::path candidate = destination / result_name(base, attempt);
    auto renamed = library::rename_no_clobber(result, candidate);
    if (renamed) return candidate;
    if (renamed.error() == library::name_exists) continue;
    if (platform::entry_kind(candidate, platform::Links::follow)) continue;
    return std::unexpected(renamed.error());
  }
}

}  // namespace

std::expected<std::vector<std::size_t>, std::string> split_offsets(std::string_view bytes,
                                                                   std::span<const std::size_t> positions) {
  auto map = offsets::offset_map(bytes);
  if (!map) return std::unexpected(map.error());
  std::vector<std::size_t> result;
  result.reserve(positions.size());
  std::size_t previous = 0;
  for (const std::size_t position : positions) {
    if (position < previous) return std::unexpected(std::string(position_inside_character));
    if (position > map->position_length) return std::unexpected(std::string(position_past_end));
    // Within the text the only position without a byte offset is one that
    // falls between the two units of a character above U+FFFF.
    auto byte = offsets::position_to_byte(*map, bytes, position);
    if (!byte) return std::unexpected(std::string(position_inside_character));
    result.push_back(static_cast<std::size_t>(*byte));
    previous = position;
  }
  return result;
}

std::expected<fs::path, std::string> split_manuscript(const fs::path& manuscript, std::string_view expected,
                                                      std::span<const model::Part> plan,
                                                      const fs::path& destination) {
  if (!is_valid_plan(plan)) return std::unexpected(std::string(stale_split_plan));
  auto bytes = read_at_revision(manuscript, expected);
  if (!bytes) return std::unexpected(bytes.error());

  std::vector<std::size_t> positions;
  positions.reserve(plan.size());
  for (const model::Part& part : plan) positions.push_back(part.from);
  auto offsets = split_offsets(*bytes, positions);
  if (!offsets) return std::unexpected(offsets.error());
  // The first part starts at byte 0, so it also carries a byte-order mark.
  offsets->front() = 0;
  offsets->push_back(bytes->size());

  const std::string base = base_name(manuscript);
  platform::remove_leftovers(destination, platform::Place::writers_folder);
  // Removed with everything in it on every return below. The result is built
  // in it as its one entry, which tells a cleaner that nothing else is in it.
  auto staging = platform::StagingFolder::create(destination, split_staging_prefix, split_staging_random_characters);
  if (!staging) return std::unexpected(staging.error());
  const fs::path result = staging->path() / split_result_name;
  if (auto written = write_parts(result, plan, *bytes, *offsets); !written) return std::unexpected(written.error());
  // Another program may have changed the manuscript while the parts were written.
  if (auto again = read_at_revision(manuscript, expected); !again) return std::unexpected(again.error());
  return place_result(result, destination, base);
}

std::expected<model::Item, std::string> split_entry(const library::Workspace& workspace, const model::Item& at,
                                                    std::string_view expected, std::span<const model::Part> plan,
                                                    const model::Item& dir) {
  auto places = lock_and_resolve(workspace, at, dir);
  if (!places) return std::unexpected(places.error());
  auto result = split_manuscript(places->source, expected, plan, places->destination);
  if (!result) return std::unexpected(result.error());

  const std::string name = result->filename().native();
  if (name.empty() || text::validate_utf8(name)) return std::unexpected(std::string(library::invalid_name));
  return model::Item{dir.root, library::join_rel(dir.rel, name)};
}

}  // namespace penwick::entries
