/*
 * Gives each of the four library records (`Item`, `Edit`, `Chapter` and `Part`) its JSON
 * description: a static table that binds each member to a codec and a key, which the generic
 * readers and writers walk in table order. `Chapter` builds on the others, nesting an `Item`
 * through `RecordOf` and a list of `Edit`s through `ListOf`, so both look up those descriptions.
 * `write_item` is the one writer here, compact.
 */
#include "model/records.hpp"

namespace penwick::model {

using namespace json;

// The table and the record are function-local constexpr statics, so the returned reference stays
// valid for the whole run. The field order is the key order written, as in {"root":...,"rel":...}.
const Record<Item>& description(std::type_identity<Item>) {
  static constexpr Field<Item> fields[] = {
      field<&Item::root, String>("root"),
      field<&Item::rel, String>("rel"),
  };
  static constexpr Record<Item> record{.name = "Item", .fields = fields};
  return record;
}

const Record<Edit>& description(std::type_identity<Edit>) {
  static constexpr Field<Edit> fields[] = {
      field<&Edit::from, Usize>("from"),
      field<&Edit::to, Usize>("to"),
      field<&Edit::text, String>("text"),
  };
  static constexpr Record<Edit> record{.name = "Edit", .fields = fields};
  return record;
}

// "at" and "edits" reuse the `Item` and `Edit` descriptions, so a change to either record changes
// how every chapter reads and writes.
const Record<Chapter>& description(std::type_identity<Chapter>) {
  static constexpr Field<Chapter> fields[] = {
      field<&Chapter::at, RecordOf<Item>>("at"),
      field<&Chapter::revision, String>("revision"),
      field<&Chapter::edits, ListOf<RecordOf<Edit>>>("edits"),
  };
  static constexpr Record<Chapter> record{.name = "Chapter", .fields = fields};
  return record;
}

const Record<Part>& description(std::type_identity<Part>) {
  static constexpr Field<Part> fields[] = {
      field<&Part::from, Usize>("from"),
      field<&Part::title, String>("title"),
      field<&Part::volume, String>("volume"),
      field<&Part::group, Usize>("group"),
  };
  static constexpr Record<Part> record{.name = "Part", .fields = fields};
  return record;
}

std::expected<std::string, std::string> write_item(const Item& item) {
  return write_text<RecordOf<Item>>(item, Style::compact);
}

}  // namespace penwick::model
