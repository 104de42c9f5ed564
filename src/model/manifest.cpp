/*
 * Describes the manifest, its per-entry trash bookkeeping and the trash preview page to the JSON
 * record layer, and writes the two answers built on them. Reading goes through read_text with the
 * Manifest description. Writing goes through write_text, where MaterialsCodec splices the
 * manifest's members and a trailing revision into one object.
 */
#include "model/manifest.hpp"

namespace penwick::model {

using namespace json;

namespace {

using NameLists = MapOf<ListOf<String>>;
using StoredByRel = MapOf<RecordOf<Stored>>;

// A manifest written flat, followed by the revision it was read with.
struct MaterialsCodec {
  using type = Materials;
  // Writes the manifest's members directly into this object instead of nesting them. The answer
  // therefore reads as a manifest with one extra "revision" key after the manifest's own keys.
  static void write(const Materials& materials, JsonWriter& out) {
    out.begin_object();
    write_record_members(description(std::type_identity<Manifest>{}), materials.manifest, out);
    out.key("revision");
    Optional<String>::write(materials.revision, out);
    out.end_object();
  }
};

}  // namespace

const Record<TrashedMetadata>& description(std::type_identity<TrashedMetadata>) {
  // All four fields are defaulted, so a trashed entry saved with no typography, tags, order or
  // position still reads back, and the missing members keep their defaults.
  constexpr auto defaulted = Presence::defaulted;
  static constexpr Field<TrashedMetadata> fields[] = {
      field<&TrashedMetadata::typography, StoredByRel>("typography", defaulted, Omit::when_empty),
      field<&TrashedMetadata::tags, NameLists>("tags", defaulted),
      field<&TrashedMetadata::order, NameLists>("order", defaulted),
      field<&TrashedMetadata::position, Optional<U64>>("position", defaulted),
  };
  static constexpr Record<TrashedMetadata> record{.name = "TrashedMetadata", .fields = fields};
  return record;
}

const Record<Manifest>& description(std::type_identity<Manifest>) {
  constexpr auto defaulted = Presence::defaulted;
  // Every key is defaulted, so an empty object reads as a manifest holding the struct's defaults.
  // The three fields marked Omit::when_empty are the ones the writer may leave out when they hold
  // nothing.
  static constexpr Field<Manifest> fields[] = {
      field<&Manifest::version, U8>("version", defaulted),
      field<&Manifest::order, NameLists>("order", defaulted),
      field<&Manifest::trash, MapOf<String>>("trash", defaulted),
      field<&Manifest::trash_generation, U64>("trashGeneration", defaulted, Omit::when_empty),
      field<&Manifest::trash_metadata, MapOf<RecordOf<TrashedMetadata>>>("trashMetadata", defaulted,
                                                                          Omit::when_empty),
      field<&Manifest::typography, StoredByRel>("typography", defaulted, Omit::when_empty),
      field<&Manifest::notes, ListOf<String>>("notes", defaulted),
      field<&Manifest::tags, NameLists>("tags", defaulted),
  };
  // object_only refuses the array form. unknown_keys names the member that holds keys no field
  // claims, so they survive from reading through to the next write.
  static constexpr Record<Manifest> record{
      .name = "Manifest", .fields = fields, .forms = Forms::object_only, .unknown_keys = &Manifest::unknown_keys};
  return record;
}

const Record<TrashPage>& description(std::type_identity<TrashPage>) {
  static constexpr Field<TrashPage> fields[] = {
      field<&TrashPage::text, String>("text"),
      field<&TrashPage::next, Optional<U64>>("next"),
      field<&TrashPage::folder, Bool>("folder"),
  };
  static constexpr Record<TrashPage> record{.name = "TrashPage", .fields = fields};
  return record;
}

std::expected<Manifest, std::string> read_manifest(std::string text) {
  return read_text<RecordOf<Manifest>>(std::move(text));
}

std::expected<std::string, std::string> write_manifest(const Manifest& manifest, Style style) {
  return write_text<RecordOf<Manifest>>(manifest, style);
}

std::expected<std::string, std::string> write_materials(const Materials& materials) {
  return write_text<MaterialsCodec>(materials, Style::compact);
}

std::expected<std::string, std::string> write_trash_page(const TrashPage& page) {
  return write_text<RecordOf<TrashPage>>(page, Style::compact);
}

}  // namespace penwick::model
