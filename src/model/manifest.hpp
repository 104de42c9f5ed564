// The records of a root's metadata file: the manifest itself, the bookkeeping
// kept for each trashed entry, and the two answers built from them.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"
#include "model/typesetting.hpp"

namespace penwick::model {

// Rel-keyed maps; std::map orders the keys by their bytes, as they are written.
using OrderLists = std::map<std::string, std::vector<std::string>>;  // folder rel → entry names
using TagLists = std::map<std::string, std::vector<std::string>>;    // rel → tags
using Typography = std::map<std::string, Stored>;                    // document rel → stored typesetting

// What the manifest held for an entry when it went to the trash, keyed by the
// part of each rel after the entry's own rel.
struct TrashedMetadata {
  Typography typography;
  TagLists tags;
  OrderLists order;
  std::optional<std::uint64_t> position;  // index in the parent's order list
};

struct Manifest {
  std::uint8_t version = 1;
  OrderLists order;
  std::map<std::string, std::string> trash;  // trash key → rel before trashing
  std::uint64_t trash_generation = 0;
  std::map<std::string, TrashedMetadata> trash_metadata;
  Typography typography;
  std::vector<std::string> notes;
  TagLists tags;
  // Keys this program does not know, held as parsed so a save keeps them;
  // written after "tags".
  json::UnknownKeys unknown_keys;
};

// A manifest with the revision of the file it was read from; none when the
// root has no manifest file yet.
struct Materials {
  Manifest manifest;
  std::optional<std::string> revision;
};

// One page of a trash entry's preview.
struct TrashPage {
  std::string text;
  std::optional<std::uint64_t> next;  // where the following page begins
  bool folder = false;
};

const json::Record<TrashedMetadata>& description(std::type_identity<TrashedMetadata>);
const json::Record<Manifest>& description(std::type_identity<Manifest>);
const json::Record<TrashPage>& description(std::type_identity<TrashPage>);

// The whole of `text` as one manifest object (an array is refused); the
// reader's message with its position on failure. The manifest's unknown keys
// keep the text.
[[nodiscard]] std::expected<Manifest, std::string> read_manifest(std::string text);

// The manifest's object without a final line end: the stored file is the
// pretty form, the copy kept with tidy backups the compact one. Fails only
// for text that is not UTF-8.
[[nodiscard]] std::expected<std::string, std::string> write_manifest(const Manifest& manifest, json::Style style);

// Compact: the manifest's keys as write_manifest writes them, then "revision".
[[nodiscard]] std::expected<std::string, std::string> write_materials(const Materials& materials);

// Compact: {"text":...,"next":...,"folder":...}.
[[nodiscard]] std::expected<std::string, std::string> write_trash_page(const TrashPage& page);

}  // namespace penwick::model
