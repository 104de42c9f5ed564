/*
 * Records and later rechecks the files under an entry. A walk that reads only listings and
 * metadata collects each file's relative path, length, last-write time as text, and whether it is
 * a document. `tree_stamps` turns that walk into stamps by hashing every document into its
 * revision. `holds_stamps` first matches the walk against stored stamps and hashes documents only
 * when names, lengths, kinds, times and the byte bound all agree. A link or special file anywhere
 * stops the walk: `tree_stamps` answers an error for it and `holds_stamps` answers no.
 */
#include "entries/tree_stamps.hpp"

#include <algorithm>
#include <string_view>

#include "files/files.hpp"
#include "library/names.hpp"
#include "platform/folders.hpp"
#include "platform/metadata.hpp"
#include "text/utf8.hpp"

namespace penwick::entries {
namespace {

// One file as a look at it finds it, before any byte is read.
struct SeenFile {
  fs::path path;
  std::uint64_t size = 0;
  std::string modified;
  bool document = false;
};
using SeenTree = std::map<std::string, SeenFile>;

// Pads the nanoseconds to nine digits so the text sorts and compares as a fixed decimal: seconds 5
// and nanoseconds 42 give "5.000000042".
std::string time_text(const platform::FileTime& time) {
  std::string nanoseconds = std::to_string(time.nanoseconds);
  return std::to_string(time.seconds) + "." + std::string(9 - std::min<std::size_t>(nanoseconds.size(), 9), '0') +
         nanoseconds;
}

// Adds what lies at `path` (found as `kind`) to `seen`; false for a link or
// special file, which no move copies.
std::expected<bool, std::string> add_seen(const fs::path& path, const std::string& rest, platform::EntryKind kind,
                                          SeenTree& seen) {
  switch (kind) {
    case platform::EntryKind::regular: {
      auto metadata = platform::file_metadata(path);
      if (!metadata) return std::unexpected(metadata.error());
      // The key `rest` is "" for the entry itself, so a lone file gets one stamp under the empty
      // name.
      seen.insert_or_assign(rest, SeenFile{.path = path,
                                           .size = metadata->size,
                                           .modified = time_text(metadata->modified),
                                           .document = library::is_document_file(path)});
      return true;
    }
    case platform::EntryKind::folder: {
      auto entries = platform::list_folder(path);
      if (!entries) return std::unexpected(entries.error());
      for (const platform::FolderEntry& entry : *entries) {
        // Only the key is made valid UTF-8; the path keeps the raw name so the file can still be
        // opened.
        const std::string name = text::replace_invalid_utf8(entry.name);
        const std::string inner = rest.empty() ? name : rest + "/" + name;
        auto added = add_seen(path / entry.name, inner, entry.kind, seen);
        // Returns at the first error or the first link or special file, so a false from any depth
        // reaches the top unchanged.
        if (!added || !*added) return added;
      }
      return true;
    }
    case platform::EntryKind::link:
    case platform::EntryKind::other:
      return false;
  }
  // Reached only for a value outside the enum; it is treated like a link.
  return false;
}

// Every file below `entry`; none when a link or special file is inside.
std::expected<std::optional<SeenTree>, std::string> look_at_tree(const fs::path& entry) {
  // Not following links means a link at the entry itself is seen as a link and refused, not walked
  // through.
  auto kind = platform::entry_kind(entry, platform::Links::no_follow);
  if (!kind) return std::unexpected(kind.error());
  SeenTree seen;
  auto added = add_seen(entry, {}, *kind, seen);
  if (!added) return std::unexpected(added.error());
  if (!*added) return std::nullopt;
  return seen;
}

// Whether the looks agree with the stamps, before anything is read.
bool looks_alike(const SeenTree& seen, const TreeStamps& stamps, Times times) {
  // Equal counts plus every seen name found in `stamps` means both hold exactly the same names,
  // since map keys are unique.
  if (seen.size() != stamps.size()) return false;
  std::uint64_t to_hash = 0;
  for (const auto& [rest, file] : seen) {
    const auto stamp = stamps.find(rest);
    if (stamp == stamps.end() || stamp->second.size != file.size) return false;
    // A document must carry a revision and any other file must not, so a file that changed kind
    // fails here.
    if (file.document != stamp->second.revision.has_value()) return false;
    if (file.document) {
      to_hash += file.size;
    } else if (!stamp->second.modified || (times == Times::compared && *stamp->second.modified != file.modified)) {
      return false;
    }
  }
  // Only documents cost reading; for example two 600 MiB documents add to about 1.2 GiB, above the
  // 1 GiB bound, so the answer is no without hashing.
  return to_hash <= most_hashed_bytes;
}

}  // namespace

const json::Record<FileStamp>& description(std::type_identity<FileStamp>) {
  using namespace json;
  static constexpr Field<FileStamp> fields[] = {
      field<&FileStamp::size, U64>("size"),
      field<&FileStamp::revision, Optional<String>>("revision", Presence::defaulted, Omit::when_empty),
      field<&FileStamp::modified, Optional<String>>("modified", Presence::defaulted, Omit::when_empty),
  };
  static constexpr Record<FileStamp> record{.name = "FileStamp", .fields = fields, .forms = Forms::object_only};
  return record;
}

std::expected<TreeStamps, std::string> tree_stamps(const fs::path& entry) {
  auto seen = look_at_tree(entry);
  if (!seen) return std::unexpected(seen.error());
  // An empty look means a link or special file was inside.
  if (!*seen) return std::unexpected(std::string(library::unsupported_link));
  TreeStamps stamps;
  for (const auto& [rest, file] : **seen) {
    // Each stamp gets exactly one of revision or modified, which `looks_alike` relies on.
    FileStamp stamp{.size = file.size};
    if (file.document) {
      auto revision = files::file_revision(file.path);
      if (!revision) return std::unexpected(revision.error());
      stamp.revision = std::move(*revision);
    } else {
      stamp.modified = file.modified;
    }
    stamps.emplace(rest, std::move(stamp));
  }
  return stamps;
}

std::expected<bool, std::string> holds_stamps(const fs::path& entry, const TreeStamps& stamps, Times times) {
  auto seen = look_at_tree(entry);
  if (!seen) return std::unexpected(seen.error());
  // The cheap checks run first, so a mismatch in names or lengths never reads a byte.
  if (!*seen || !looks_alike(**seen, stamps, times)) return false;
  for (const auto& [rest, file] : **seen) {
    if (!file.document) continue;
    auto revision = files::file_revision(file.path);
    if (!revision) return std::unexpected(revision.error());
    // `at` cannot throw here: `looks_alike` has already found every seen name in `stamps`.
    if (*revision != stamps.at(rest).revision) return false;
  }
  return true;
}

}  // namespace penwick::entries
