/*
 * Describes the three diagram records to the JSON record layer, then wraps its generic readers and
 * writers. Text, parsed values and command arguments are read through RecordOf, and records are
 * written through write_valid_record in pretty or compact form. Each description is a
 * function-local static built once and returned by reference. Its field order is the order in
 * which the keys are written.
 */
#include "model/diagram.hpp"

#include <utility>

#include "json/command_arguments.hpp"

namespace penwick::model {

using namespace json;

const Record<Changes>& description(std::type_identity<Changes>) {
  // Every Changes key is defaulted, so a text missing, say, "hidden" still reads, and that member
  // is left empty.
  constexpr auto defaulted = Presence::defaulted;
  static constexpr Field<Changes> fields[] = {
      field<&Changes::labels, MapOf<String>>("labels", defaulted),
      field<&Changes::parents, MapOf<String>>("parents", defaulted),
      field<&Changes::order, MapOf<ListOf<String>>>("order", defaulted),
      field<&Changes::added, MapOf<String>>("added", defaulted),
      field<&Changes::hidden, ListOf<String>>("hidden", defaulted),
  };
  static constexpr Record<Changes> record{.name = "Changes", .fields = fields};
  return record;
}

const Record<Diagram>& description(std::type_identity<Diagram>) {
  // Unlike the fields of Changes, none of these is defaulted, so a diagram file that lacks its
  // version, key or changes fails to read.
  static constexpr Field<Diagram> fields[] = {
      field<&Diagram::version, U32>("version"),
      field<&Diagram::key, String>("key"),
      field<&Diagram::changes, RecordOf<Changes>>("changes"),
  };
  static constexpr Record<Diagram> record{.name = "Diagram", .fields = fields};
  return record;
}

const Record<DiagramState>& description(std::type_identity<DiagramState>) {
  static constexpr Field<DiagramState> fields[] = {
      field<&DiagramState::revision, Optional<String>>("revision"),
      field<&DiagramState::changes, RecordOf<Changes>>("changes"),
  };
  static constexpr Record<DiagramState> record{.name = "DiagramState", .fields = fields};
  return record;
}

std::expected<Diagram, std::string> read_diagram(std::string_view text) { return read_text<RecordOf<Diagram>>(text); }

std::expected<Changes, std::string> read_changes(std::string_view text) { return read_text<RecordOf<Changes>>(text); }

std::expected<Changes, std::string> changes_from_value(const Value& value) {
  return read_value<RecordOf<Changes>>(value, Source::argument);
}

std::expected<Changes, std::string> changes_arg(const Value& arguments) {
  return read_argument<RecordOf<Changes>>(arguments, "save_diagram", "changes");
}

std::string write_diagram(std::string_view key, const Changes& changes) {
  // The version written is always diagram_version, whatever version the caller loaded, and the
  // appended newline makes the file end with a line end.
  return write_valid_record(Diagram{diagram_version, std::string(key), changes}, Style::pretty) + "\n";
}

std::string write_changes(const Changes& changes, Style style) { return write_valid_record(changes, style); }

std::string write_diagram_state(const DiagramState& state) { return write_valid_record(state, Style::compact); }

}  // namespace penwick::model
