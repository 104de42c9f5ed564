// Reading and writing documents. The write is: temporary file beside the
// target -> bytes -> permissions -> sync -> lock the folder -> re-read and
// compare the revision -> rename. The re-read is the last moment a change by
// another program is seen.
#include "files/atomic_writes.hpp"
#include "files/files.hpp"
#include "platform/file_system.hpp"
#include "platform/folder_lock.hpp"
#include "text/revision.hpp"
#include "text/utf8.hpp"

namespace penwick::files {
namespace {

using platform::TemporaryFile;

// Written bytes become visible only through this rename.
std::expected<void, std::string> persist_temporary(TemporaryFile& temporary, const fs::path& target) {
  if (auto renamed = temporary.replace(target); !renamed) {
    return std::unexpected(std::string(persist_failed_prefix) + renamed.error());
  }
  return {};
}

// Hashes the file as it is now with `file_revision`. A read error passes through with its own
// text, and any revision other than `expected` answers "CONFLICT".
std::expected<void, std::string> expect_revision(const fs::path& path, std::string_view expected) {
  auto current = file_revision(path);
  if (!current) return std::unexpected(current.error());
  if (*current != expected) return std::unexpected(std::string(conflict));
  return {};
}

// Writes what a producer hands over into the temporary file.
ByteSink sink_into(TemporaryFile& temporary) {
  // The sink holds `temporary` by reference, so it is only used inside the `produce` call of
  // `staged_copy`, while that temporary still exists.
  return [&temporary](std::string_view bytes) { return temporary.write(bytes); };
}

// Creates the temporary file beside `target` and fills it with synced bytes
// from `produce`.
std::expected<TemporaryFile, std::string> staged_copy(const fs::path& folder, const ByteProducer& produce,
                                                      const fs::path* permissions_model,
                                                      platform::Visibility visibility) {
  // Staging in the target's own folder keeps the later rename within one folder.
  auto temporary = TemporaryFile::create(folder, visibility);
  if (!temporary) return std::unexpected(temporary.error());
  // An error from the producer, or from a write into the temporary file that it passes on, ends
  // staging before permissions are copied or anything is synced.
  if (auto written = produce(sink_into(*temporary)); !written) return std::unexpected(written.error());
  // Replacements copy the permissions of the file they replace. `create_new_file` passes null and
  // keeps whatever the temporary file was created with.
  if (permissions_model) {
    if (auto copied = temporary->copy_permissions_from(*permissions_model); !copied) {
      return std::unexpected(copied.error());
    }
  }
  if (auto synced = temporary->sync(); !synced) return std::unexpected(synced.error());
  return std::move(*temporary);
}

ByteProducer bytes_producer(std::string_view bytes) {
  // The view is captured, not the bytes, so the caller's buffer must outlive every call of the
  // producer; here that call happens inside the same write.
  return [bytes](const ByteSink& sink) { return sink(bytes); };
}

// Puts the staged bytes in place of `path` while it still has the revision
// `expected`. The re-check and the rename are one step for every process of
// the program: two writers that read one revision cannot both replace it.
std::expected<void, std::string> replace_staged(const fs::path& path, std::string_view expected,
                                                const ByteProducer& produce, platform::Visibility visibility) {
  // A bare name such as "notes.md" has no parent path, so it is refused before anything is
  // created; a read-only target is refused next, before any temporary file is written.
  if (!path.has_parent_path()) return std::unexpected(std::string(document_without_parent));
  auto read_only_target = platform::is_read_only(path);
  if (!read_only_target) return std::unexpected(read_only_target.error());
  if (*read_only_target) return std::unexpected(std::string(read_only));

  // Bytes are written and synced before the lock is taken, so the lock only has to cover the
  // re-check and the rename.
  auto temporary = staged_copy(path.parent_path(), produce, &path, visibility);
  if (!temporary) return std::unexpected(temporary.error());
  // `lock` lives until the return, holding the folder's write lock across both the revision check
  // and the rename. A failure to take it is the answer.
  auto lock = platform::FolderLock::take(path.parent_path(), platform::LockRank::write);
  if (!lock) return std::unexpected(lock.error());
  // A change made by another program since the caller read `expected` shows up here as "CONFLICT",
  // and the staged file is then never renamed.
  if (auto same = expect_revision(path, expected); !same) return std::unexpected(same.error());
  return persist_temporary(*temporary, path);
}

}  // namespace

std::expected<void, std::string> ensure_plain_file(const fs::path& path) {
  // Links are not followed, so a link to a regular file is refused just like a folder.
  auto kind = platform::entry_kind(path, platform::Links::no_follow);
  if (!kind) return std::unexpected(kind.error());
  if (*kind != platform::EntryKind::regular) return std::unexpected(std::string(not_plain_file));
  return {};
}

std::expected<std::string, std::string> read_text_file(const fs::path& path) {
  if (auto plain = ensure_plain_file(path); !plain) return std::unexpected(plain.error());
  auto bytes = platform::read_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  if (text::validate_utf8(*bytes)) return std::unexpected(std::string(not_utf8));
  return bytes;
}

std::expected<std::string, std::string> write_file_if_unchanged(const fs::path& path, std::string_view expected,
                                                                 std::string_view bytes) {
  return replace_if_unchanged(path, expected, bytes, platform::Visibility::named);
}

std::expected<void, std::string> write_new_file(const fs::path& path, std::string_view bytes) {
  return create_new_file(path, bytes, platform::Visibility::named);
}

std::expected<void, std::string> write_stream_if_unchanged(const fs::path& path, std::string_view expected,
                                                           const ByteProducer& produce) {
  // `replace_staged` does no plain-file check of its own, so that check comes first here.
  if (auto plain = ensure_plain_file(path); !plain) return std::unexpected(plain.error());
  return replace_staged(path, expected, produce, platform::Visibility::named);
}

std::expected<std::string, std::string> replace_if_unchanged(const fs::path& path, std::string_view expected,
                                                             std::string_view bytes, platform::Visibility visibility) {
  if (auto plain = ensure_plain_file(path); !plain) return std::unexpected(plain.error());
  // The new revision is computed from the bytes in memory and is the answer on success, without
  // re-reading the file.
  std::string revision = text::content_revision(bytes);
  // Bytes whose revision equals `expected` are not written; the disk is only compared. A changed
  // file still gives "CONFLICT", but this path skips the read-only check.
  if (revision == expected) {
    if (auto same = expect_revision(path, expected); !same) return std::unexpected(same.error());
    return revision;
  }
  if (auto replaced = replace_staged(path, expected, bytes_producer(bytes), visibility); !replaced) {
    return std::unexpected(replaced.error());
  }
  return revision;
}

std::expected<void, std::string> create_new_file(const fs::path& path, std::string_view bytes,
                                                 platform::Visibility visibility) {
  if (!path.has_parent_path()) return std::unexpected(std::string(new_file_without_parent));
  auto temporary = staged_copy(path.parent_path(), bytes_producer(bytes), nullptr, visibility);
  if (!temporary) return std::unexpected(temporary.error());
  // Any failure of the move, whatever its cause, is reported after `name_taken_prefix`.
  if (auto moved = temporary->move_to_new(path); !moved) {
    return std::unexpected(std::string(name_taken_prefix) + moved.error());
  }
  return {};
}

}  // namespace penwick::files
