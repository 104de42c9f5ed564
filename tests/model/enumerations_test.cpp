/*
 * Tests the readers for five enumerations that carry no data: Format, DiagramFormat, FolderAction,
 * WindowAction and Align. Each reader accepts the bare name as a string or a one-key object
 * mapping the name to null. Anything else is refused with a message that, for an unknown name,
 * lists every valid name. The Enumeration table pairs each type with its names in enumerator order
 * and a reader that returns the value as a number, so one loop covers all five. Later tests cover
 * the visit_* name steps, writing Align, and the *_arg wrappers that add the key and command name
 * to failures.
 */
#include "model/enumerations.hpp"
#include "parsed_value.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "json/reader.hpp"
#include "json/writer.hpp"
#include "support/test_support.hpp"

namespace penwick::model {

using namespace json;

namespace {

using testing::FailsWith;

// One enumeration seen through its reader: the rank read, or the message.
struct Enumeration {
  std::string_view name;
  // A name's position in this list is the number read is expected to return.
  std::vector<std::string_view> names;
  // The text after "expected " in an unknown-variant error: two names read "`a` or `b`", more read
  // "one of ...".
  std::string_view expected_list;
  std::function<std::expected<std::size_t, std::string>(const Value&)> read;
};

// Adapts a typed reader to one common signature by casting the enumerator to size_t; errors pass
// through unchanged.
template <typename E>
std::function<std::expected<std::size_t, std::string>(const Value&)> ranked(
    std::expected<E, std::string> (*reader)(const Value&)) {
  return [reader](const Value& value) -> std::expected<std::size_t, std::string> {
    auto read = reader(value);
    if (!read) return std::unexpected(read.error());
    return static_cast<std::size_t>(*read);
  };
}

std::vector<Enumeration> all_enumerations() {
  // Each names list must follow the enumerator order of its type, or the rank checks fail.
  return {
      {"Format", {"md", "txt", "doc", "pdf"}, "one of `md`, `txt`, `doc`, `pdf`", ranked(format_from_value)},
      {"DiagramFormat", {"svg", "opml", "mm"}, "one of `svg`, `opml`, `mm`", ranked(diagram_format_from_value)},
      {"FolderAction", {"mount", "migrate"}, "`mount` or `migrate`", ranked(folder_action_from_value)},
      {"WindowAction",
       {"minimize", "fit", "fullscreen", "close", "paste"},
       "one of `minimize`, `fit`, `fullscreen`, `close`, `paste`",
       ranked(window_action_from_value)},
      {"Align", {"left", "center", "right", "justify"}, "one of `left`, `center`, `right`, `justify`",
       ranked(align_from_value)},
  };
}

TEST(Enumerations, ReadEveryNameAsAStringOrAOneKeyObjectWithNull) {
  for (const Enumeration& enumeration : all_enumerations()) {
    for (std::size_t rank = 0; rank < enumeration.names.size(); ++rank) {
      const std::string name(enumeration.names[rank]);
      SCOPED_TRACE(std::string(enumeration.name) + " " + name);
      // The plain string form and the object form with a null payload must give the same rank.
      EXPECT_EQ(enumeration.read(parsed_value("\"" + name + "\"")), rank);
      EXPECT_EQ(enumeration.read(parsed_value("{\"" + name + "\":null}")), rank);
    }
  }
}

TEST(Enumerations, RefuseOtherNamesWithTheirFullList) {
  // Case matters, nothing is trimmed, and neither long names nor ranks pass.
  for (const Enumeration& enumeration : all_enumerations()) {
    SCOPED_TRACE(enumeration.name);
    // None of these names is valid for any of the five types: they differ in case, are longer,
    // have a leading space, or are empty.
    for (std::string_view name : {"Mount", "markdown", "docx", "Center", " md", ""}) {
      EXPECT_THAT(enumeration.read(parsed_value("\"" + std::string(name) + "\"")),
                  FailsWith("unknown variant `" + std::string(name) + "`, expected " +
                            std::string(enumeration.expected_list)));
    }
    // 3 is refused even where it is a valid rank, as for Format's pdf; numbers are never read as
    // enumerators.
    EXPECT_THAT(enumeration.read(parsed_value("3")), FailsWith("invalid type: integer `3`, expected string or map"));
  }
}

TEST(Enumerations, CheckTheObjectFormBeforeTheNameAndTheNameBeforeThePayload) {
  // The checks run in order: first string or map, then exactly one key, then a known name, then a
  // null payload ("unit"). For example, {"pdf":1} reports the unknown name, not the bad payload.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"({"svg":true})", "invalid type: boolean `true`, expected unit"},
      {R"({"svg":{}})", "invalid type: map, expected unit"},
      {R"({"svg":0})", "invalid type: integer `0`, expected unit"},
      {R"({"pdf":1})", "unknown variant `pdf`, expected one of `svg`, `opml`, `mm`"},
      {"{}", "invalid value: map, expected map with a single key"},
      {R"({"svg":null,"mm":null})", "invalid value: map, expected map with a single key"},
      {"null", "invalid type: null, expected string or map"},
      {"false", "invalid type: boolean `false`, expected string or map"},
      {"1.5", "invalid type: floating point `1.5`, expected string or map"},
      {R"(["svg"])", "invalid type: sequence, expected string or map"},
  };
  for (const auto& [json, message] : cases) {
    SCOPED_TRACE(json);
    EXPECT_THAT(diagram_format_from_value(parsed_value(json)), FailsWith(message));
  }
}

TEST(Enumerations, NameStepsTakeANameAndAnOptionalPayload) {
  const Value null_payload = parsed_value("null");
  const Value true_payload = parsed_value("true");
  // A null pointer means the name came without a payload, as in the string form; a payload of null
  // is also accepted.
  EXPECT_EQ(visit_align("justify", nullptr), Align::justify);
  EXPECT_EQ(visit_align("center", &null_payload), Align::center);
  EXPECT_THAT(visit_align("right", &true_payload), FailsWith("invalid type: boolean `true`, expected unit"));
  // An unknown name is reported before the bad payload is examined.
  EXPECT_THAT(visit_align("Center", &true_payload),
              FailsWith("unknown variant `Center`, expected one of `left`, `center`, `right`, `justify`"));
  EXPECT_EQ(visit_window_action("paste", nullptr), WindowAction::paste);
  EXPECT_THAT(visit_window_action("maximize", nullptr),
              FailsWith("unknown variant `maximize`, expected one of `minimize`, `fit`, `fullscreen`, `close`, "
                        "`paste`"));
}

TEST(Enumerations, AlignIsWrittenAsItsName) {
  for (Align align : {Align::left, Align::center, Align::right, Align::justify}) {
    JsonWriter out;
    AlignCodec::write(align, out);
    // finish is called on an rvalue and returns the text or an error. Its output must read back to
    // the same Align.
    auto text = std::move(out).finish();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(align_from_value(parsed_value(*text)), align) << *text;
  }
  EXPECT_EQ(align_name(Align::justify), "justify");
}

TEST(CommandArguments, WrapEnumerationFailuresWithTheKeyAndTheCommand) {
  // The second argument is the command name used in the message. The key, "action" or "format", is
  // fixed by each function.
  EXPECT_THAT(folder_action_arg(parsed_value(R"({"action":"Mount"})"), "pick_folder"),
              FailsWith("invalid args `action` for command `pick_folder`: unknown variant `Mount`, expected `mount` "
                        "or `migrate`"));
  EXPECT_THAT(format_arg(parsed_value(R"({"format":"markdown"})"), "export_text"),
              FailsWith("invalid args `format` for command `export_text`: unknown variant `markdown`, expected one "
                        "of `md`, `txt`, `doc`, `pdf`"));
  EXPECT_THAT(window_action_arg(parsed_value(R"({"action":3})"), "window_action"),
              FailsWith("invalid args `action` for command `window_action`: invalid type: integer `3`, expected "
                        "string or map"));
  EXPECT_THAT(window_action_arg(parsed_value(R"({"act":"close"})"), "window_action"),
              FailsWith("invalid args `action` for command `window_action`: command window_action missing required key action"));
  EXPECT_THAT(format_arg(parsed_value(R"({"format":null})"), "import_files"),
              FailsWith("invalid args `format` for command `import_files`: invalid type: null, expected string or "
                        "map"));
  // The object form is accepted here too, and the unrelated "at" key is ignored.
  EXPECT_EQ(diagram_format_arg(parsed_value(R"({"format":{"svg":null},"at":1})"), "export_diagram"), DiagramFormat::svg);
  EXPECT_EQ(folder_action_arg(parsed_value(R"({"action":"migrate"})"), "pick_folder"), FolderAction::migrate);
  EXPECT_EQ(format_arg(parsed_value(R"({"format":"pdf"})"), "import_files"), Format::pdf);
}

}  // namespace
}  // namespace penwick::model
