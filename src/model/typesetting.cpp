/*
 * Converts the typesetting records to and from JSON. The styles map goes through `StylesCodec`,
 * whose keys pass through the single name table that `style_kind_from_name` and `style_kind_name`
 * share. The record descriptions of `Stored` and `Typesetting` build on that codec. The read and
 * write helpers at the end wrap the generic `read_text`, `read_value` and `write_valid_record`.
 * `typesetting_token` digests `write_stored`'s compact bytes, so a change to `Stored`'s fields,
 * their order or the kind names changes the token of every stored typesetting.
 */
#include "model/typesetting.hpp"

#include <cassert>
#include <utility>

#include "text/revision.hpp"

namespace penwick::model {

using namespace json;

namespace {

// In rank order: the styles map is written in this order, not byte order.
constexpr std::string_view style_kind_names[] = {"size", "leading", "gap", "width", "indent", "align"};

// The page geometry's two arrays of font sizes and line heights.
struct EightNumbers {
  using type = std::array<double, 8>;
  // Writes all eight numbers as one JSON array; the fixed-size array needs no length check.
  static void write(const type& numbers, JsonWriter& out) {
    out.begin_array();
    for (double number : numbers) out.number(number);
    out.end_array();
  }
};

}  // namespace

// The rank found in the table is cast straight to `StyleKind`, so the table and the enum must list
// the kinds in the same order: "gap" has rank 2 and becomes `StyleKind::gap`.
std::expected<StyleKind, std::string> style_kind_from_name(std::string_view name) {
  auto rank = rank_of_name(style_kind_names, {name, nullptr});
  if (!rank) return std::unexpected(std::move(rank.error()));
  return static_cast<StyleKind>(*rank);
}

// The enumerator's value is the index into the same table, so `StyleKind::align` (5) gives
// "align".
std::string_view style_kind_name(StyleKind kind) { return style_kind_names[static_cast<std::size_t>(kind)]; }

// A value that is not an object fails, and so does an unknown key, reported at that member's
// position. A band list that fails to read returns its own error, and reading stops at the first
// failure. An empty object gives an empty map. The source is passed to the band lists unchanged.
ReadResult<Styles> StylesCodec::read(const Value& value, Source source) {
  if (!value.is(Kind::object)) return std::unexpected(invalid_type(value, "a map"));
  Styles styles;
  for (const Member& member : value.members()) {
    auto kind = style_kind_from_name(member.key);
    if (!kind) return std::unexpected(ReadError{std::move(kind.error()), member.position()});
    auto bands = ListOf<RecordOf<Band>>::read(member.value, source);
    if (!bands) return std::unexpected(std::move(bands.error()));
    styles.insert_or_assign(*kind, std::move(*bands));
  }
  return styles;
}

// The map iterates in enum order, so styles read from {"gap":[],"size":[]} are written back as
// {"size":[],"gap":[]}.
void StylesCodec::write(const Styles& styles, JsonWriter& out) {
  out.begin_object();
  for (const auto& [kind, bands] : styles) {
    out.key(style_kind_name(kind));
    ListOf<RecordOf<Band>>::write(bands, out);
  }
  out.end_object();
}

const Record<Band>& description(std::type_identity<Band>) {
  static constexpr Field<Band> fields[] = {
      field<&Band::from, Usize>("from"),
      field<&Band::to, Usize>("to"),
      field<&Band::value, F64>("value"),
  };
  static constexpr Record<Band> record{.name = "Band", .fields = fields};
  return record;
}

// `Presence::defaulted` lets a record without "titleLine" read as false. Because `write_stored`'s
// bytes feed `typesetting_token`, this field list and its order fix the token's input.
const Record<Stored>& description(std::type_identity<Stored>) {
  static constexpr Field<Stored> fields[] = {
      field<&Stored::revision, String>("revision"),
      field<&Stored::styles, StylesCodec>("styles"),
      field<&Stored::title_line, Bool>("titleLine", Presence::defaulted, Omit::when_empty),
  };
  static constexpr Record<Stored> record{.name = "Stored", .fields = fields};
  return record;
}

// Unlike in `Stored`, "titleLine" carries no omit rule here, so it is written even when false.
const Record<Typesetting>& description(std::type_identity<Typesetting>) {
  static constexpr Field<Typesetting> fields[] = {
      field<&Typesetting::styles, StylesCodec>("styles"),
      field<&Typesetting::token, Optional<String>>("token"),
      field<&Typesetting::title_line, Bool>("titleLine"),
  };
  static constexpr Record<Typesetting> record{.name = "Typesetting", .fields = fields};
  return record;
}

// "align" leads, though it is the last kind of the styles map.
const Record<WordStyle>& description(std::type_identity<WordStyle>) {
  // Every field is defaulted, so {} reads as the struct's initial values: align left, size 19,
  // leading 1.85, gap 0, width 720, indent 0.
  static constexpr Field<WordStyle> fields[] = {
      field<&WordStyle::align, AlignCodec>("align", Presence::defaulted),
      field<&WordStyle::size, F64>("size", Presence::defaulted),
      field<&WordStyle::leading, F64>("leading", Presence::defaulted),
      field<&WordStyle::gap, F64>("gap", Presence::defaulted),
      field<&WordStyle::width, F64>("width", Presence::defaulted),
      field<&WordStyle::indent, F64>("indent", Presence::defaulted),
  };
  static constexpr Record<WordStyle> record{.name = "WordStyle", .fields = fields};
  return record;
}

const Record<Geometry>& description(std::type_identity<Geometry>) {
  static constexpr Field<Geometry> fields[] = {
      field<&Geometry::width, F64>("width"),
      field<&Geometry::height, F64>("height"),
      field<&Geometry::margin_x, F64>("marginX"),
      field<&Geometry::margin_y, F64>("marginY"),
      field<&Geometry::sizes, EightNumbers>("sizes"),
      field<&Geometry::heights, EightNumbers>("heights"),
      field<&Geometry::gap, F64>("gap"),
      field<&Geometry::indent, F64>("indent"),
  };
  static constexpr Record<Geometry> record{.name = "Geometry", .fields = fields};
  return record;
}

// "geometry" uses the same `Geometry` description as `write_geometry`, so both write the same
// keys.
const Record<PreparedPreview>& description(std::type_identity<PreparedPreview>) {
  static constexpr Field<PreparedPreview> fields[] = {
      field<&PreparedPreview::flow, ListOf<F64>>("flow"),
      field<&PreparedPreview::geometry, RecordOf<Geometry>>("geometry"),
      field<&PreparedPreview::starts, ListOf<Usize>>("starts"),
  };
  static constexpr Record<PreparedPreview> record{.name = "PreparedPreview", .fields = fields};
  return record;
}

// The whole text must be one `Stored`; the record is read by the same `RecordOf<Stored>` that a
// manifest uses.
std::expected<Stored, std::string> read_stored(std::string_view text) { return read_text<RecordOf<Stored>>(text); }

// Returns the string directly, unlike the fallible writers in the other model files.
std::string write_stored(const Stored& stored) { return write_valid_record(stored, Style::compact); }

std::string write_stored_pretty(const Stored& stored, int depth) {
  return write_valid_record(stored, Style::pretty, depth);
}

// Equal `Stored` values give equal tokens, since the compact bytes are determined by the value and
// the field order.
std::string typesetting_token(const Stored& stored) { return text::content_revision(write_stored(stored)); }

// `Source::argument` travels down to every nested codec, as `StylesCodec::read` passes it on to
// its band lists.
std::expected<Styles, std::string> styles_from_value(const Value& value) {
  return read_value<StylesCodec>(value, Source::argument);
}

std::expected<WordStyle, std::string> word_style_from_value(const Value& value) {
  return read_value<RecordOf<WordStyle>>(value, Source::argument);
}

std::string write_typesetting(const Typesetting& typesetting) {
  return write_valid_record(typesetting, Style::compact);
}

std::string write_prepared_preview(const PreparedPreview& preview) {
  return write_valid_record(preview, Style::compact);
}

// Writes into a writer the caller already holds, so the geometry can sit inside a larger answer;
// it uses the same description as `PreparedPreview`'s "geometry".
void write_geometry(const Geometry& geometry, JsonWriter& out) {
  write_record(description(std::type_identity<Geometry>{}), geometry, out);
}

}  // namespace penwick::model
