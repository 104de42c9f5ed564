// The outlines of manuscripts: the headings of a text (volume and chapter
// lines, Markdown headings of levels 1 and 2), the summary the book outline
// gives of each document with its cache in the root's index database, and
// the paragraph list of a chapter outline.
//
// Texts here are normalised (no byte-order mark, every line end "\n") and
// valid UTF-8; every position counts UTF-16 code units of such a text.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/outline.hpp"
#include "search/index.hpp"

namespace penwick::outline {

namespace fs = std::filesystem;

// Creates the cache table when missing; one row per rel, keyed with the
// revision the summary describes.
inline constexpr std::string_view summary_table =
    "CREATE TABLE IF NOT EXISTS book_outline_v12(rel TEXT PRIMARY KEY,revision TEXT NOT NULL,summary TEXT NOT NULL)";

// The title of a Markdown heading that has none.
inline constexpr std::string_view untitled_heading = "无题标题";

// The headings of `text` in line order; lines inside fenced code blocks and
// the fence lines themselves give none. It cannot fail.
[[nodiscard]] std::vector<model::Heading> scan_headings(std::string_view text);

// Words, length, title and headings of `text`. It cannot fail.
[[nodiscard]] model::Summary summarize_text(std::string_view text);

// One entry per document, in the given order, each with the revision of the
// bytes actually read. Summaries are taken from the cache when its row for
// the rel has that revision, else computed and stored. The first document
// that cannot be read (or is not UTF-8) ends the call with its error; rows
// stored for earlier documents stay. The cache never makes the call fail:
// when it cannot be opened or used the outline is computed without it.
[[nodiscard]] std::expected<std::vector<model::OutlineEntry>, std::string> outline_book(
    std::span<const search::ScopeDocument> documents, const fs::path& index_folder);

// The non-blank lines of the document at `path` that start in [from, to),
// each with its shortened title. "CONFLICT" when the file's revision is not
// exactly `revision`; the errors of reading the file. Writes nothing.
[[nodiscard]] std::expected<std::vector<model::Paragraph>, std::string> chapter_paragraphs(const fs::path& path,
                                                                                           std::string_view revision,
                                                                                           std::size_t from,
                                                                                           std::size_t to);

}  // namespace penwick::outline
