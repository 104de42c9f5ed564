// The records of a document's headings and statistics, the book and chapter
// outlines and a library search's answer. Only `Metrics` (the statistics the
// interface computes) and `Summary` (the book outline's cache) are ever read;
// everything else is only written, always compact, every key present.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "json/value.hpp"
#include "model/records.hpp"
#include "text/lines.hpp"

namespace penwick::model {

// One heading of a document; `from` is the editor position where its line begins.
struct Heading {
  std::size_t from = 0;
  std::size_t line = 0;
  std::uint8_t level = 0;
  std::string title;
  bool operator==(const Heading&) const = default;
};

// The statistics of one revision of a document.
struct Metrics {
  std::size_t words = 0;
  std::size_t characters = 0;
  std::size_t lines = 0;
  std::vector<Heading> headings;  // in text order
  bool operator==(const Metrics&) const = default;
};

// What the book outline keeps of one revision of a document; `units` is the
// document's length in editor positions.
struct Summary {
  std::size_t words = 0;
  std::size_t units = 0;
  std::string title;
  std::vector<Heading> headings;
  bool operator==(const Summary&) const = default;
};

// One document of the book outline: its summary written flat after the
// document and the revision the summary describes.
struct OutlineEntry {
  Item at;
  std::string revision;
  Summary summary;
  bool operator==(const OutlineEntry&) const = default;
};

// One line of the chapter outline is the line record that `line_records`
// makes: where the line begins and its trimmed, shortened text.
using Paragraph = text::LineRecord;

// One match of a library search; `at` as the search computes it.
struct Hit {
  Item item;
  std::size_t at = 0;
  std::string excerpt;
  bool operator==(const Hit&) const = default;
};

// One page of matches and the number of matches in the whole scope.
struct SearchResult {
  std::size_t total = 0;
  std::vector<Hit> hits;
  bool operator==(const SearchResult&) const = default;
};

const json::Record<Heading>& description(std::type_identity<Heading>);
const json::Record<Metrics>& description(std::type_identity<Metrics>);
const json::Record<Summary>& description(std::type_identity<Summary>);
const json::Record<Paragraph>& description(std::type_identity<Paragraph>);
const json::Record<Hit>& description(std::type_identity<Hit>);
const json::Record<SearchResult>& description(std::type_identity<SearchResult>);

// The argument "value" of `cache_analysis`: the command's argument error
// ("invalid args `value` for command `cache_analysis`: ...") on failure.
[[nodiscard]] std::expected<Metrics, std::string> metrics_arg(const json::Value& arguments);

// A summary cached as JSON text: the whole text must be one `Summary`; the
// reader's message with its position on failure.
[[nodiscard]] std::expected<Summary, std::string> read_summary(std::string_view text);

// Compact writers. They fail only for text that is not UTF-8.
// The summary as the book outline's cache holds it.
[[nodiscard]] std::expected<std::string, std::string> write_summary(const Summary& summary);
// The statistics cache's column of headings: a JSON array, [] when empty.
[[nodiscard]] std::expected<std::string, std::string> write_headings(const std::vector<Heading>& headings);
// The answers of `book_outline`, `chapter_outline` and `find_in_library`.
[[nodiscard]] std::expected<std::string, std::string> write_book_outline(const std::vector<OutlineEntry>& entries);
[[nodiscard]] std::expected<std::string, std::string> write_chapter_outline(const std::vector<Paragraph>& lines);
[[nodiscard]] std::expected<std::string, std::string> write_search_result(const SearchResult& result);

}  // namespace penwick::model
