// The mind-map files of a root: one file per diagram in ".novel/maps", named
// by the BLAKE3 of the diagram's key (so any key is a safe name) and holding
// the key and the interface's adjustments.
//
// Nothing here takes a lock. The file's revision guards every replacement,
// and a save without a revision never replaces a file, so two saves of one
// diagram cannot overwrite each other. A failed save leaves the file as it
// was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model/diagram.hpp"

namespace penwick::diagrams {

namespace fs = std::filesystem;

// The file holds another key or a version this program does not know.
inline constexpr std::string_view map_format = "MAP_FORMAT";
// A first save found a file already there.
inline constexpr std::string_view map_conflict = "MAP_CONFLICT";

inline constexpr std::size_t max_key_bytes = 8192;
// Far above the map of the largest book (2,000 headings, each relabelled,
// moved, ordered and hidden under ids of a hundred bytes, come to about
// 1 MB): a larger file is refused unread ("File too large (os error 27)"), so
// that one put into a mounted folder costs neither seconds nor gigabytes, and
// no save writes one.
inline constexpr std::uint64_t most_diagram_bytes = 8 << 20;

// ".novel/maps/<hash of key>.json" below `root_folder`. "INVALID_NAME" for an
// empty key or one longer than `max_key_bytes`; "INVALID_PATH" when ".novel",
// "maps" or the file is a symbolic link. Whatever cannot be looked at is left
// for the read or write to report. Creates nothing.
[[nodiscard]] std::expected<fs::path, std::string> diagram_path(const fs::path& root_folder, std::string_view key);

// The stored adjustments and the revision of the file's bytes; no revision
// and empty adjustments when there is no file (nor maps folder). Errors: those
// of `diagram_path`; the I/O error text of the read (anything but a regular file,
// and a file of more than `most_diagram_bytes`, is refused unread); the JSON
// reader's message; `map_format`.
[[nodiscard]] std::expected<model::DiagramState, std::string> read_diagram(const fs::path& root_folder,
                                                                           std::string_view key);

// Writes the adjustments and answers the new file's revision, creating the
// maps folder as needed. With `revision`: replaces the file only while it has
// that revision (the errors of files::write_file_if_unchanged: "CONFLICT" for a
// changed file, "READ_ONLY", a missing file's I/O text). Without: creates the
// file, `map_conflict` when one exists. Also the errors of `diagram_path`, the
// I/O error text of creating the folder, and "File too large (os error 27)"
// for adjustments whose file would pass `most_diagram_bytes` (nothing written).
[[nodiscard]] std::expected<std::string, std::string> write_diagram(const fs::path& root_folder, std::string_view key,
                                                                    const std::optional<std::string>& revision,
                                                                    const model::Changes& changes);

}  // namespace penwick::diagrams
