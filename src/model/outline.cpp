/*
 * Describes the outline and search records to the JSON record layer and provides the readers and
 * compact writers for word counts, headings, book and chapter outlines and search results. Two
 * local codecs cover shapes a plain description cannot. One writes an outline entry that merges
 * its item and revision with its summary's keys. The other writes a paragraph whose description
 * lives in this namespace although its type does not.
 */
#include "model/outline.hpp"

#include "json/command_arguments.hpp"

namespace penwick::model {

using namespace json;

namespace {

using Headings = ListOf<RecordOf<Heading>>;

// "at" and "revision", then the summary's own keys in their order.
struct OutlineEntryCodec {
  using type = OutlineEntry;
  // The summary's members go into the same object after "at" and "revision". A book outline entry
  // is therefore one flat object holding at, revision, words, units, title and headings.
  static void write(const OutlineEntry& entry, JsonWriter& out) {
    out.begin_object();
    out.key("at");
    RecordOf<Item>::write(entry.at, out);
    out.key("revision");
    out.string(entry.revision);
    write_record_members(description(std::type_identity<Summary>{}), entry.summary, out);
    out.end_object();
  }
};

// A paragraph is the text module's line record, so the lookup through its type
// that RecordOf makes never reaches this namespace: the codec names the
// description itself.
struct ParagraphCodec {
  using type = Paragraph;
  static void write(const Paragraph& paragraph, JsonWriter& out) {
    write_record(description(std::type_identity<Paragraph>{}), paragraph, out);
  }
};

}  // namespace

const Record<Heading>& description(std::type_identity<Heading>) {
  static constexpr Field<Heading> fields[] = {
      field<&Heading::from, Usize>("from"),
      field<&Heading::line, Usize>("line"),
      field<&Heading::level, U8>("level"),
      field<&Heading::title, String>("title"),
  };
  static constexpr Record<Heading> record{.name = "Heading", .fields = fields};
  return record;
}

const Record<Metrics>& description(std::type_identity<Metrics>) {
  // Metrics and Summary both list their headings through the same Headings codec, a list of
  // Heading records. The cached analysis and the stored summary therefore share one heading shape.
  static constexpr Field<Metrics> fields[] = {
      field<&Metrics::words, Usize>("words"),
      field<&Metrics::characters, Usize>("characters"),
      field<&Metrics::lines, Usize>("lines"),
      field<&Metrics::headings, Headings>("headings"),
  };
  static constexpr Record<Metrics> record{.name = "Metrics", .fields = fields};
  return record;
}

const Record<Summary>& description(std::type_identity<Summary>) {
  static constexpr Field<Summary> fields[] = {
      field<&Summary::words, Usize>("words"),
      field<&Summary::units, Usize>("units"),
      field<&Summary::title, String>("title"),
      field<&Summary::headings, Headings>("headings"),
  };
  static constexpr Record<Summary> record{.name = "Summary", .fields = fields};
  return record;
}

const Record<Paragraph>& description(std::type_identity<Paragraph>) {
  static constexpr Field<Paragraph> fields[] = {
      field<&Paragraph::from, Usize>("from"),
      field<&Paragraph::title, String>("title"),
  };
  static constexpr Record<Paragraph> record{.name = "Paragraph", .fields = fields};
  return record;
}

const Record<Hit>& description(std::type_identity<Hit>) {
  static constexpr Field<Hit> fields[] = {
      field<&Hit::item, RecordOf<Item>>("item"),
      field<&Hit::at, Usize>("at"),
      field<&Hit::excerpt, String>("excerpt"),
  };
  static constexpr Record<Hit> record{.name = "Hit", .fields = fields};
  return record;
}

// The total and the hits are separate fields, and nothing here ties total to the number of hits
// listed.
const Record<SearchResult>& description(std::type_identity<SearchResult>) {
  static constexpr Field<SearchResult> fields[] = {
      field<&SearchResult::total, Usize>("total"),
      field<&SearchResult::hits, ListOf<RecordOf<Hit>>>("hits"),
  };
  static constexpr Record<SearchResult> record{.name = "SearchResult", .fields = fields};
  return record;
}

// The analysis to cache arrives under the key "value" of `cache_analysis`. A failure becomes that
// command's argument error, which names the key.
std::expected<Metrics, std::string> metrics_arg(const Value& arguments) {
  return read_argument<RecordOf<Metrics>>(arguments, "cache_analysis", "value");
}

// Reads the whole text as one summary. None of its four keys is defaulted, so all four must be
// present.
std::expected<Summary, std::string> read_summary(std::string_view text) { return read_text<RecordOf<Summary>>(text); }

std::expected<std::string, std::string> write_summary(const Summary& summary) {
  return write_text<RecordOf<Summary>>(summary, Style::compact);
}

std::expected<std::string, std::string> write_headings(const std::vector<Heading>& headings) {
  return write_text<Headings>(headings, Style::compact);
}

std::expected<std::string, std::string> write_book_outline(const std::vector<OutlineEntry>& entries) {
  // ListOf<OutlineEntryCodec> writes a JSON array of the flat entries, in the vector's order.
  return write_text<ListOf<OutlineEntryCodec>>(entries, Style::compact);
}

std::expected<std::string, std::string> write_chapter_outline(const std::vector<Paragraph>& lines) {
  // Each paragraph goes through ParagraphCodec, giving an array of objects with "from" and
  // "title".
  return write_text<ListOf<ParagraphCodec>>(lines, Style::compact);
}

std::expected<std::string, std::string> write_search_result(const SearchResult& result) {
  return write_text<RecordOf<SearchResult>>(result, Style::compact);
}

}  // namespace penwick::model
