// A small library for the folder-tidy tests: the folder "Book" with three
// documents in three line styles, planned edits that renumber their chapters,
// and helpers to read back the backup batches.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "folder_tidy/folder_tidy.hpp"
#include "library/workspace.hpp"
#include "model/manifest.hpp"
#include "outline_store/manifest_store.hpp"
#include "support/test_support.hpp"
#include "text/revision.hpp"

namespace penwick::folder_tidy {

namespace fs = std::filesystem;

// One document of "Book": where it lies, its bytes, the edits of the plan
// (editor positions: no byte-order mark, one unit per line break) and what
// the edits make of it in the document's own line style.
struct BookDocument {
  std::string rel;
  std::string old_bytes;
  std::vector<model::Edit> edits;
  std::string new_bytes;
};

// In tree order: the order list puts "c.md" before "a.md"; the unlisted
// folder "Part" comes after them.
inline const std::vector<BookDocument> book = {
    {"Book/c.md", "第1章 起\n正文\n第3章 承\n", {{10, 11, "2"}}, "第1章 起\n正文\n第2章 承\n"},
    {"Book/a.md",
     "\xEF\xBB\xBF第9章\r\n\r\n第10章\r\n",
     {{1, 2, "3"}, {6, 8, "4"}},
     "\xEF\xBB\xBF第3章\r\n\r\n第4章\r\n"},
    {"Book/Part/b.md", "第5章\r第6章\r", {{1, 2, "5"}, {5, 6, "16"}}, "第5章\r第16章\r"},
};

// Inflates a whole gzip stream; "" and a failed test for anything else.
inline std::string gunzip(std::string_view compressed) {
  z_stream stream{};
  EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::string out;
  char piece[4096];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(piece);
    stream.avail_out = sizeof piece;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(piece, sizeof piece - stream.avail_out);
  }
  inflateEnd(&stream);
  EXPECT_EQ(status, Z_STREAM_END);
  EXPECT_EQ(stream.avail_in, 0u) << "bytes after the gzip stream";
  return out;
}

struct BookShelf {
  BookShelf() {
    auto loaded = library::load_workspace(folder / "app", library_folder);
    EXPECT_THAT(loaded, testing::Succeeds());
    if (loaded) workspace = std::move(*loaded);
  }

  [[nodiscard]] fs::path at(std::string_view rel) const {
    return library_folder / fs::path(std::u8string(rel.begin(), rel.end()));
  }
  [[nodiscard]] outline_store::RootContext root() const { return *library::root_context(workspace, "managed"); }
  [[nodiscard]] fs::path history() const { return library_folder / ".novel" / history_folder_name; }
  [[nodiscard]] fs::path manifest_file() const { return library_folder / ".novel/manifest.json"; }

  void write_document(std::string_view rel, std::string_view bytes) const {
    fs::create_directories(at(rel).parent_path());
    testing::write_bytes(at(rel), bytes);
  }

  [[nodiscard]] model::Materials materials() const {
    auto loaded = outline_store::load_manifest(root());
    EXPECT_THAT(loaded, testing::Succeeds());
    return loaded ? std::move(*loaded) : model::Materials{};
  }

  void replace_manifest(const model::Manifest& manifest) const {
    ASSERT_THAT(outline_store::save_manifest(root(), manifest, materials().revision, outline_store::RecordChange::adds),
                testing::Succeeds());
  }

  // "Book" with its three documents, "Other.md" beside it, and the order
  // that puts "c.md" first.
  void write_book() const {
    for (const BookDocument& document : book) write_document(document.rel, document.old_bytes);
    write_document("Other.md", "第7章\n");
    model::Manifest manifest = materials().manifest;
    manifest.order = {{"Book", {"c.md", "a.md"}}};
    replace_manifest(manifest);
  }

  // The chapter of `rel` planned on the bytes it holds now.
  [[nodiscard]] model::Chapter chapter(std::string_view rel, std::vector<model::Edit> edits) const {
    return {{"managed", std::string(rel)}, text::content_revision(testing::read_bytes(at(rel))), std::move(edits)};
  }

  [[nodiscard]] std::vector<model::Chapter> book_plan() const {
    std::vector<model::Chapter> plan;
    for (const BookDocument& document : book) plan.push_back(chapter(document.rel, document.edits));
    return plan;
  }

  [[nodiscard]] std::expected<void, std::string> tidy(std::string_view folder_rel,
                                                      const std::vector<model::Chapter>& plan) {
    return apply_folder_tidy(workspace, {"managed", std::string(folder_rel)}, plan);
  }

  [[nodiscard]] fs::path pending_record() const { return history() / pending_record_name; }

  // The names of the batch folders in the history folder.
  [[nodiscard]] std::vector<std::string> batches() const {
    if (!fs::exists(history())) return {};
    std::vector<std::string> names = testing::folder_names(history());
    std::erase_if(names, [](const std::string& name) { return !name.starts_with(batch_prefix); });
    return names;
  }

  // Every document of "Book" still holds the bytes it had before the tidy.
  void expect_book_unchanged() const {
    for (const BookDocument& document : book)
      EXPECT_EQ(testing::read_bytes(at(document.rel)), document.old_bytes) << document.rel;
  }

  // No temporary file is left anywhere below the library folder.
  void expect_no_temporary_files() const {
    for (const auto& entry : fs::recursive_directory_iterator(library_folder)) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".penwick-tmp-")) << entry.path();
    }
  }

  testing::TempFolder folder;
  fs::path library_folder = folder / "library";
  library::Workspace workspace;
};

class TidyLibrary : public ::testing::Test, public BookShelf {};

// Magic, deflate, no flags, time 0, extra flags 4 (fastest), OS 255. The
// length is given: the bytes hold NULs.
inline constexpr std::string_view gzip_header("\x1f\x8b\x08\x00\x00\x00\x00\x00\x04\xff", 10);

// The one batch folder of the history; a failed test when there is not
// exactly one.
inline fs::path only_batch(const BookShelf& library) {
  const std::vector<std::string> names = library.batches();
  EXPECT_EQ(names.size(), 1u);
  return names.empty() ? fs::path() : library.history() / names.front();
}

// The batch holds "0.gz" ... for the documents in plan order, each the old
// bytes in a gzip stream with the fixed header, beside the two lists.
inline void expect_backup_of(const fs::path& batch, const std::vector<BookDocument>& documents) {
  std::vector<std::string> names = {std::string(batch_files_name), std::string(batch_manifest_name)};
  for (std::size_t n = 0; n < documents.size(); ++n) names.push_back(std::to_string(n) + ".gz");
  std::ranges::sort(names);
  EXPECT_EQ(testing::folder_names(batch), names);
  for (std::size_t n = 0; n < documents.size(); ++n) {
    SCOPED_TRACE(documents[n].rel);
    const std::string compressed = testing::read_bytes(batch / (std::to_string(n) + ".gz"));
    EXPECT_TRUE(compressed.starts_with(gzip_header));
    EXPECT_EQ(gunzip(compressed), documents[n].old_bytes);
  }
}

}  // namespace penwick::folder_tidy
