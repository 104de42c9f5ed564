// The workspace file's records (the library folder, the welcome letter, the
// mounted folders) and the tree records the interface shows: `Tree`, `Root`,
// `Node` and the `Outcome` of a library operation. The workspace records are
// read from the file's bytes and written back pretty; the tree records are
// only written, always compact.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "model/records.hpp"

namespace penwick::model {

// A path stands in JSON as a string: read unchanged (no check, no
// normalisation), written as its bytes. A path whose bytes are not UTF-8
// cannot be written: the writer fails with `invalid_text_error`.
struct Path {
  using type = std::filesystem::path;
  static json::ReadResult<type> read(const json::Value& value, json::Source source);
  static void write(const type& value, json::JsonWriter& out) { out.string(value.native()); }
};

// One mounted folder: its root id (made once, when mounted) and its canonical
// path as mounted or as a peer rename left it.
struct Mount {
  bool peer = false;  // made by the program beside the library folder
  std::string id;
  std::filesystem::path path;
  bool operator==(const Mount&) const = default;
};

// The whole content of the workspace file.
struct Settings {
  std::filesystem::path managed;             // the library folder, root "managed"
  std::optional<std::string> welcome_file;   // rel of the welcome letter in the library root
  std::vector<Mount> external;               // in the order they were mounted
  bool operator==(const Settings&) const = default;
};

// One folder or document below a root.
struct Node {
  std::string rel;
  std::string title;  // a folder's name; a document's title, possibly empty
  bool folder = false;
  bool operator==(const Node&) const = default;
};

struct Root {
  std::string id;
  std::filesystem::path path;  // as stored in the settings
  bool managed = false;
  bool peer = false;
  bool online = false;                 // the folder was walked for this tree
  std::optional<std::string> warning;  // why the root's manifest could not be read, or that it is full
  std::vector<Node> nodes;             // depth first; empty when offline
  bool operator==(const Root&) const = default;
};

// The library root first, then the mounts in their stored order.
struct Tree {
  std::vector<Root> roots;
  bool operator==(const Tree&) const = default;
};

struct Outcome {
  Tree tree;
  std::optional<Item> selection;
  bool operator==(const Outcome&) const = default;
};

const json::Record<Mount>& description(std::type_identity<Mount>);
const json::Record<Settings>& description(std::type_identity<Settings>);
const json::Record<Node>& description(std::type_identity<Node>);
const json::Record<Root>& description(std::type_identity<Root>);
const json::Record<Tree>& description(std::type_identity<Tree>);
const json::Record<Outcome>& description(std::type_identity<Outcome>);

// The workspace file's bytes as `Settings`; a failure is the reader's message
// with its position (the loader answers every such failure alike).
[[nodiscard]] std::expected<Settings, std::string> read_settings(std::string_view bytes);

// Pretty, without a line end after the closing brace; "welcome_file" only
// when set. Fails only for a path that is not UTF-8.
[[nodiscard]] std::expected<std::string, std::string> write_settings(const Settings& settings);

// Compact: the answers of the tree and of a library operation. Fail only for
// a path, rel or title that is not UTF-8.
[[nodiscard]] std::expected<std::string, std::string> write_tree(const Tree& tree);
[[nodiscard]] std::expected<std::string, std::string> write_outcome(const Outcome& outcome);

}  // namespace penwick::model
