// Every byte read from or written to a writer's document passes through
// these primitives: the revision of a file, the plain-file check, reading as
// UTF-8, the atomic write under a revision re-check, and creating a file that
// never replaces another.
//
// The revision is the protection on one file. Its re-check and the rename
// that replaces the file run under the write lock of the file's folder
// (platform/folder_lock.hpp), which every process of the program respects;
// other programs are only caught by the re-check. After any failure the
// target is unchanged and no temporary file is left.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace penwick::files {

namespace fs = std::filesystem;

inline constexpr std::string_view conflict = "CONFLICT";
inline constexpr std::string_view read_only = "READ_ONLY";
inline constexpr std::string_view not_plain_file = "请选择普通文稿文件";
inline constexpr std::string_view not_utf8 = "文稿需要采用 UTF-8 编码，请转换后重试";
inline constexpr std::string_view document_without_parent = "文稿没有父目录";
inline constexpr std::string_view new_file_without_parent = "无父目录";
inline constexpr std::string_view name_taken_prefix = "无法创建新文稿，请使用未占用的文件名。";
inline constexpr std::string_view persist_failed_prefix = "failed to persist temporary file: ";

// text::content_revision of the file's bytes, read as a stream (I/O error
// text on failure).
[[nodiscard]] std::expected<std::string, std::string> file_revision(const fs::path& path);

// Refuses folders, links and anything that is not a regular file (a FIFO or
// device would hang a reader) with `not_plain_file`; a missing path gives the
// I/O error text.
[[nodiscard]] std::expected<void, std::string> ensure_plain_file(const fs::path& path);

// The file's bytes unchanged (BOM and "\r" kept); they must be valid UTF-8.
[[nodiscard]] std::expected<std::string, std::string> read_text_file(const fs::path& path);

// Replaces an existing file with `bytes` when it still has the revision
// `expected`, and answers the new revision: a writer's document and the
// program's own files (manifest, workspace, diagrams...) alike. The
// plain-file check comes first (`ensure_plain_file`'s errors). Bytes equal to
// the expected content write nothing and only compare ("CONFLICT" when the
// file changed). "LIBRARY_BUSY" when the folder's write lock stays taken.
[[nodiscard]] std::expected<std::string, std::string> write_file_if_unchanged(const fs::path& path,
                                                                              std::string_view expected,
                                                                              std::string_view bytes);

// Receives bytes piece by piece; its error stops whoever hands them over.
using ByteSink = std::function<std::expected<void, std::string>(std::string_view)>;
// Hands bytes to a sink piece by piece, and answers its own error or the
// sink's.
using ByteProducer = std::function<std::expected<void, std::string>(const ByteSink&)>;

// `write_file_if_unchanged` for bytes that need not be held whole: `produce`
// hands them to the temporary file that then replaces the file. An error of
// `produce` (or of writing the temporary file) is the answer, and the file
// stays as it was.
[[nodiscard]] std::expected<void, std::string> write_stream_if_unchanged(const fs::path& path,
                                                                       std::string_view expected,
                                                                       const ByteProducer& produce);

// Creates `path` with `bytes`; never replaces anything that exists there.
[[nodiscard]] std::expected<void, std::string> write_new_file(const fs::path& path, std::string_view bytes);

// A file the writer chose in a save dialog is written in two steps, so that
// whatever another program does to it in between is never overwritten.
// First the revision it has now (read as a stream, links followed), or none
// when nothing can be found there; a FIFO or device is refused unread with
// `not_plain_file`, a folder gives the I/O error text of reading it.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> present_revision(const fs::path& path);

// Then the bytes: a new file that never replaces one made since, when
// `present` is none; else a replacement only while the file still has
// `present` (the errors of `write_file_if_unchanged`). The bytes wait in a
// hidden temporary file (platform::Visibility::hidden), so a kill leaves
// nothing in the writer's folder but, at most, a file of the export form
// caught between getting its name and its rename; such files, and the
// program's other leftovers there that no process of it holds, are removed
// here first (platform/leftovers.hpp).
[[nodiscard]] std::expected<void, std::string> write_over_present(const fs::path& path,
                                                                  const std::optional<std::string>& present,
                                                                  std::string_view bytes);

}  // namespace penwick::files
