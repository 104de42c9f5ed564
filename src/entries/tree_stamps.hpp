// What a move between roots knows of the files it moved, so that settling a
// move killed half-way can tell whether the source and the copy still hold
// exactly that: a document by its revision, any other file (an image, a PDF)
// by its length and last-write time, which cost no reading however large the
// file is.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "json/record.hpp"

namespace penwick::entries {

struct FileStamp {
  std::uint64_t size = 0;
  std::optional<std::string> revision;  // a document
  std::optional<std::string> modified;  // any other file: "seconds.nanoseconds"
};

const json::Record<FileStamp>& description(std::type_identity<FileStamp>);

// Relative path inside a moved entry ("" for a file itself, "Part/Ch.md"
// inside a folder; names that are not UTF-8 read with U+FFFD) -> its stamp.
// Folders add nothing of their own.
using TreeStamps = std::map<std::string, FileStamp>;

// The stamps of every file below `entry` (or of `entry` itself).
// "UNSUPPORTED_LINK" for a link or special file inside, which no move
// copies; the I/O error text of a listing, a look or a read.
[[nodiscard]] std::expected<TreeStamps, std::string> tree_stamps(const std::filesystem::path& entry);

// Whether what stands at `entry` still holds exactly the files of `stamps`:
// the same names, lengths and documents' revisions, and for other files the
// same last-write times when `times` says so (a copy's are its own). Answers
// no, without reading a byte, for names or lengths that differ, for a link
// or special file inside, and when the documents to hash would exceed the
// bound below: a record is a file anyone can write, and hashing what it
// names must not hold up a start.
enum class Times { compared, ignored };
inline constexpr std::uint64_t most_hashed_bytes = std::uint64_t{1} << 30;
[[nodiscard]] std::expected<bool, std::string> holds_stamps(const std::filesystem::path& entry,
                                                            const TreeStamps& stamps, Times times);

}  // namespace penwick::entries
