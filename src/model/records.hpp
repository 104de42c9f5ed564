// The small records with which library commands name content and changes.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace penwick::model {

// A document or folder: a root id ("managed" for the library folder) and the
// "/"-separated path below it (empty for the root itself). Reading checks only
// the JSON form; resolving it checks the root and the path.
struct Item {
  std::string root;
  std::string rel;
  bool operator==(const Item&) const = default;
};

// One replacement in a document's text, in editor positions (UTF-16 units of
// the text with "\n" line ends); "from" after "to" reads without complaint.
struct Edit {
  std::size_t from = 0;
  std::size_t to = 0;
  std::string text;
  bool operator==(const Edit&) const = default;
};

// One document of a folder tidy: the edits computed on its given revision.
struct Chapter {
  Item at;
  std::string revision;
  std::vector<Edit> edits;
  bool operator==(const Chapter&) const = default;
};

// One part of a manuscript's split plan; group 0 is a part in no volume.
struct Part {
  std::size_t from = 0;
  std::string title;
  std::string volume;
  std::size_t group = 0;
  bool operator==(const Part&) const = default;
};

const json::Record<Item>& description(std::type_identity<Item>);
const json::Record<Edit>& description(std::type_identity<Edit>);
const json::Record<Chapter>& description(std::type_identity<Chapter>);
const json::Record<Part>& description(std::type_identity<Part>);

// Compact: {"root":...,"rel":...}. Fails only for a rel that is not UTF-8.
[[nodiscard]] std::expected<std::string, std::string> write_item(const Item& item);

}  // namespace penwick::model
