// Task-sized file-system operations of the Linux layer. Every failure is the
// I/O error text (errors::io_error_text) unless the function says otherwise.
// Each operation passes through the failure-injection seam under its kind.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace penwick::platform {

namespace fs = std::filesystem;

enum class EntryKind { regular, folder, link, other };
enum class Links { follow, no_follow };

// What is at `path`. Anything that is neither a regular file, a folder nor a
// link (a FIFO, device or socket) is `other`.
[[nodiscard]] std::expected<EntryKind, std::string> entry_kind(const fs::path& path, Links links);

// Whether `path` is a folder, following links; false when it cannot be told.
[[nodiscard]] bool is_folder(const fs::path& path);

// What is at `path`, or none when nothing is there.
[[nodiscard]] std::expected<std::optional<EntryKind>, std::string> entry_kind_if_present(const fs::path& path,
                                                                                        Links links);

// Read-only by the mode bits (no write bit for anyone), following links: the
// check cannot rely on EACCES since root may write anything.
[[nodiscard]] std::expected<bool, std::string> is_read_only(const fs::path& path);

// The whole file, following links. A folder gives "Is a directory", anything
// else that is not a regular file (a FIFO would block the reader forever)
// "Invalid argument", without being read.
[[nodiscard]] std::expected<std::string, std::string> read_file(const fs::path& path);

// The whole regular file, following links. Anything but a regular file is
// refused without being read (a FIFO would block the reader): "Invalid
// argument (os error 22)". Injection kind: read.
[[nodiscard]] std::expected<std::string, std::string> read_regular_file(const fs::path& path);

// The whole file, or none when nothing exists at `path`.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> read_file_if_present(const fs::path& path);

// The whole regular file at `path`, or none when nothing is there, for a
// record the program finds on disk: it is refused unread when it holds more
// than `most_bytes` ("File too large (os error 27)"), so that a file put there
// by someone else cannot exhaust memory, and never read through a final link
// ("Too many levels of symbolic links (os error 40)"); a folder gives "Is a
// directory", anything else that is no regular file "Invalid argument",
// unread. Injection kind: read.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> read_small_file(const fs::path& path,
                                                                                    std::uint64_t most_bytes);

// Reads the regular file at `path` (following links) from its start in
// chunks of at most `chunk_size` bytes, handing each to `consume` until it
// answers false or the file ends. Anything but a regular file is refused
// without being read (a FIFO would block the reader): "Invalid argument (os
// error 22)". Hashing a large file this way never holds it whole in memory.
// Injection kind: read.
[[nodiscard]] std::expected<void, std::string> read_file_in_chunks(const fs::path& path, std::size_t chunk_size,
                                                                  const std::function<bool(std::string_view)>& consume);

// How a temporary file shows in its folder until it is put in place.
enum class Visibility {
  // As ".penwick-tmp-" and 6 random characters (leftovers.hpp): beside the
  // library's documents and in its own folders.
  named,
  // Not at all (an unnamed file that gets its name only when it is put in
  // place) where the file system allows, else as ".penwick-export-" and 6
  // random characters: in a folder the writer chose for an export, where a
  // kill should leave nothing at all.
  hidden,
};

// A new temporary file in a folder, removed when this object goes away
// unless it was put in place. It is held (leftovers.hpp) as long as the
// object lives, so no cleaner takes it for a leftover.
class TemporaryFile {
 public:
  // Errors of `create` and `write` name the path: the I/O error text,
  // " at path " and the path in double quotes (the folder's while the file
  // has no name). Injection kind: create_file.
  [[nodiscard]] static std::expected<TemporaryFile, std::string> create(const fs::path& folder,
                                                                        Visibility visibility = Visibility::named);

  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  ~TemporaryFile();

  // Its name, or an empty path while it has none.
  [[nodiscard]] const fs::path& path() const { return path_; }
  [[nodiscard]] std::expected<void, std::string> write(std::string_view bytes);
  // Gives the file the permission bits of `model` (followed through links).
  [[nodiscard]] std::expected<void, std::string> copy_permissions_from(const fs::path& model);
  [[nodiscard]] std::expected<void, std::string> sync();
  // Renames onto `target`, which must be in the file's folder, replacing it.
  // An unnamed file first gets a name of the hidden form: no call can
  // replace a file with one that has no name. Injection kind: rename, for
  // each of the two steps.
  [[nodiscard]] std::expected<void, std::string> replace(const fs::path& target);
  // Puts the file at `target` only while nothing exists there. Injection
  // kind: rename.
  [[nodiscard]] std::expected<void, std::string> move_to_new(const fs::path& target);

 private:
  TemporaryFile(fs::path folder, fs::path path, int descriptor)
      : folder_(std::move(folder)), path_(std::move(path)), descriptor_(descriptor) {}
  [[nodiscard]] static std::expected<TemporaryFile, std::string> create_named(const fs::path& folder,
                                                                              Visibility visibility);
  [[nodiscard]] const fs::path& shown_path() const { return path_.empty() ? folder_ : path_; }

  fs::path folder_;
  fs::path path_;  // empty while the file has no name
  int descriptor_ = -1;
  bool placed_ = false;
};

}  // namespace penwick::platform
