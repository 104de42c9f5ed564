/*
 * Maps the workspace file and the tree answers to JSON. The `Path` codec carries filesystem paths
 * as strings. The descriptions of `Mount`, `Settings`, `Node`, `Root`, `Tree` and `Outcome` nest
 * through `RecordOf`, `ListOf` and `Optional`, reusing `Item` from the library records.
 * `read_settings` takes the file's whole bytes and `write_settings` writes them back pretty, while
 * the tree and the outcome are written compact.
 */
#include "model/workspace.hpp"

namespace penwick::model {

using namespace json;

// Delegates to `String::read`, so a value that is not a string fails with that codec's message and
// source. On success the string is moved into the path.
ReadResult<std::filesystem::path> Path::read(const Value& value, Source source) {
  auto text = String::read(value, source);
  if (!text) return std::unexpected(std::move(text.error()));
  return std::filesystem::path(std::move(*text));
}

const Record<Mount>& description(std::type_identity<Mount>) {
  // Only the object form can leave "peer" out: in the array form it comes first.
  static constexpr Field<Mount> fields[] = {
      field<&Mount::peer, Bool>("peer", Presence::defaulted),
      field<&Mount::id, String>("id"),
      field<&Mount::path, Path>("path"),
  };
  static constexpr Record<Mount> record{.name = "Mount", .fields = fields};
  return record;
}

// "welcome_file" may be absent and then reads as none. "managed" and "external" carry no presence
// rule, so a file missing either one fails to read; a file with no mounts still needs
// "external":[].
const Record<Settings>& description(std::type_identity<Settings>) {
  static constexpr Field<Settings> fields[] = {
      field<&Settings::managed, Path>("managed"),
      field<&Settings::welcome_file, Optional<String>>("welcome_file", Presence::defaulted, Omit::when_empty),
      field<&Settings::external, ListOf<RecordOf<Mount>>>("external"),
  };
  static constexpr Record<Settings> record{.name = "Settings", .fields = fields};
  return record;
}

const Record<Node>& description(std::type_identity<Node>) {
  static constexpr Field<Node> fields[] = {
      field<&Node::rel, String>("rel"),
      field<&Node::title, String>("title"),
      field<&Node::folder, Bool>("folder"),
  };
  static constexpr Record<Node> record{.name = "Node", .fields = fields};
  return record;
}

// "nodes" uses the `Node` description, so each node is written with its rel, title and folder flag
// in that order.
const Record<Root>& description(std::type_identity<Root>) {
  static constexpr Field<Root> fields[] = {
      field<&Root::id, String>("id"),
      field<&Root::path, Path>("path"),
      field<&Root::managed, Bool>("managed"),
      field<&Root::peer, Bool>("peer"),
      field<&Root::online, Bool>("online"),
      field<&Root::warning, Optional<String>>("warning"),
      field<&Root::nodes, ListOf<RecordOf<Node>>>("nodes"),
  };
  static constexpr Record<Root> record{.name = "Root", .fields = fields};
  return record;
}

const Record<Tree>& description(std::type_identity<Tree>) {
  static constexpr Field<Tree> fields[] = {
      field<&Tree::roots, ListOf<RecordOf<Root>>>("roots"),
  };
  static constexpr Record<Tree> record{.name = "Tree", .fields = fields};
  return record;
}

// "selection" reuses the `Item` description, so a selected item is written as
// {"root":...,"rel":...}.
const Record<Outcome>& description(std::type_identity<Outcome>) {
  static constexpr Field<Outcome> fields[] = {
      field<&Outcome::tree, RecordOf<Tree>>("tree"),
      field<&Outcome::selection, Optional<RecordOf<Item>>>("selection"),
  };
  static constexpr Record<Outcome> record{.name = "Outcome", .fields = fields};
  return record;
}

std::expected<Settings, std::string> read_settings(std::string_view bytes) {
  return read_text<RecordOf<Settings>>(bytes);
}

// Pretty, unlike the compact `write_tree` and `write_outcome` below; the workspace file is the
// only output written this way here.
std::expected<std::string, std::string> write_settings(const Settings& settings) {
  return write_text<RecordOf<Settings>>(settings, Style::pretty);
}

std::expected<std::string, std::string> write_tree(const Tree& tree) {
  return write_text<RecordOf<Tree>>(tree, Style::compact);
}

std::expected<std::string, std::string> write_outcome(const Outcome& outcome) {
  return write_text<RecordOf<Outcome>>(outcome, Style::compact);
}

}  // namespace penwick::model
