// Typesetting records: style ranges, a document's stored typesetting and its
// token, and the records of the Word commands (page style, preview answer).
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "model/enumerations.hpp"

namespace penwick::model {

// The style a band sets; the order is the rank by which styles maps sort.
enum class StyleKind { size, leading, gap, width, indent, align };

// The kind bearing `name`, or "unknown variant `x`, expected one of `size`, ...".
[[nodiscard]] std::expected<StyleKind, std::string> style_kind_from_name(std::string_view name);
[[nodiscard]] std::string_view style_kind_name(StyleKind kind);

// One style range. Only the JSON form is checked: "from" after "to" reads
// without complaint; the typesetting commands check ranges and values.
struct Band {
  std::size_t from = 0;
  std::size_t to = 0;
  double value = 0.0;
  bool operator==(const Band&) const = default;
};

// A document's bands by kind, at most one list per kind, in rank order.
using Styles = std::map<StyleKind, std::vector<Band>>;

// A JSON object from kind names to lists of bands. A kind met twice keeps its
// last list. Written in rank order, not byte order, an empty list as [].
struct StylesCodec {
  using type = Styles;
  static json::ReadResult<Styles> read(const json::Value& value, json::Source source);
  static void write(const Styles& styles, json::JsonWriter& out);
};

// The stored typesetting of one document, kept in its root's manifest under
// the document's rel. A false title line is never written.
struct Stored {
  std::string revision;  // of the content the styles were saved for
  Styles styles;
  bool title_line = false;
  bool operator==(const Stored&) const = default;
};

// The answer of `read_typesetting`; only written.
struct Typesetting {
  Styles styles;
  std::optional<std::string> token;  // none when no typesetting is stored
  bool title_line = false;
  bool operator==(const Typesetting&) const = default;
};

// The page style of the Word preview and export; only read. Every key is
// optional, but a present one (null included) must hold a valid value.
struct WordStyle {
  Align align = Align::left;
  double size = 19.0;
  double leading = 1.85;
  double gap = 0.0;
  double width = 720.0;
  double indent = 0.0;
  bool operator==(const WordStyle&) const = default;
};

// The page geometry of the Word preview, as `prepare_word` computes it.
struct Geometry {
  double width = 0.0;
  double height = 0.0;
  double margin_x = 0.0;
  double margin_y = 0.0;
  std::array<double, 8> sizes{};
  std::array<double, 8> heights{};
  double gap = 0.0;
  double indent = 0.0;
  bool operator==(const Geometry&) const = default;
};

// The answer of `prepare_word`; only written.
struct PreparedPreview {
  std::vector<double> flow;  // a value that is not finite is written as null
  Geometry geometry;
  std::vector<std::size_t> starts;
  bool operator==(const PreparedPreview&) const = default;
};

const json::Record<Band>& description(std::type_identity<Band>);
const json::Record<Stored>& description(std::type_identity<Stored>);
const json::Record<Typesetting>& description(std::type_identity<Typesetting>);
const json::Record<WordStyle>& description(std::type_identity<WordStyle>);
const json::Record<Geometry>& description(std::type_identity<Geometry>);
const json::Record<PreparedPreview>& description(std::type_identity<PreparedPreview>);

// A `Stored` read from JSON text on its own (a manifest reads it through
// RecordOf<Stored> inside its own text); messages carry the position.
[[nodiscard]] std::expected<Stored, std::string> read_stored(std::string_view text);

// The compact bytes, exactly: the typesetting token is their digest.
[[nodiscard]] std::string write_stored(const Stored& stored);

// The pretty form of a record that begins on a line at nesting level `depth`.
[[nodiscard]] std::string write_stored_pretty(const Stored& stored, int depth);

// The lower-case hexadecimal BLAKE3 digest of write_stored's bytes.
[[nodiscard]] std::string typesetting_token(const Stored& stored);

// The argument "styles" of `save_typesetting`, a parsed value.
[[nodiscard]] std::expected<Styles, std::string> styles_from_value(const json::Value& value);

// The argument "style" of `prepare_word` or "layout" of `export_text`.
[[nodiscard]] std::expected<WordStyle, std::string> word_style_from_value(const json::Value& value);

// The compact answers of `read_typesetting` and `prepare_word`.
[[nodiscard]] std::string write_typesetting(const Typesetting& typesetting);
[[nodiscard]] std::string write_prepared_preview(const PreparedPreview& preview);

// Compact: "width", "height", "marginX", "marginY", "sizes", "heights", "gap",
// "indent"; a value that is not finite as null.
void write_geometry(const Geometry& geometry, json::JsonWriter& out);

}  // namespace penwick::model
