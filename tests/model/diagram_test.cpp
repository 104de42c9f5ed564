/*
 * Tests the diagram Changes record and the files built from it. Changes holds four maps (labels,
 * parents, order, added) and one list (hidden). changes_from_value reads it from a parsed value,
 * read_changes from text, and write_changes writes it in compact or pretty style. write_diagram
 * wraps Changes with a version and a key into a file, and read_diagram reads one back, reporting
 * failures with a line and column. write_diagram_state pairs Changes with an optional revision.
 * Most tests compare exact output text, so any change to spacing or order shows up here.
 */
#include "model/diagram.hpp"
#include "parsed_value.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "json/reader.hpp"
#include "support/test_support.hpp"

namespace penwick::model {

using namespace json;

namespace {

using testing::FailsWith;

// Every member is written even when empty. The state test below reuses this text.
constexpr std::string_view empty_changes_compact = R"({"labels":{},"parents":{},"order":{},"added":{},"hidden":[]})";

Changes sample_changes() {
  // The sample covers an empty key and value, "n10" sorting before "n2" by bytes, an escaped
  // quote, a list with a repeated id, an empty list, and hidden ids out of order.
  return {.labels = {{"n2", "第二章"}, {"", ""}, {"n10", "x\"y"}},
          .parents = {{"n3", "n1"}},
          .order = {{"root", {"n2", "n1", "n2"}}, {"empty", {}}},
          .added = {{"a1", "新节点"}},
          .hidden = {"n9", "n4"}};
}

TEST(Changes, EmptyObjectAndEmptyArrayGiveFiveEmptyMembersWrittenEveryOne) {
  EXPECT_EQ(changes_from_value(parsed_value("{}")), Changes{});
  EXPECT_EQ(changes_from_value(parsed_value("[]")), Changes{});
  EXPECT_EQ(write_changes(Changes{}, Style::compact), empty_changes_compact);
  EXPECT_EQ(write_changes(Changes{}, Style::pretty),
            "{\n  \"labels\": {},\n  \"parents\": {},\n  \"order\": {},\n  \"added\": {},\n  \"hidden\": []\n}");
}

TEST(Changes, ReadsEitherFormAndWritesMapsInByteOrder) {
  // Members come out in declaration order, while map keys are sorted bytewise: "" < "n10" < "n2".
  // Lists such as hidden and order keep their given order and duplicates.
  const std::string written = write_changes(sample_changes(), Style::compact);
  EXPECT_EQ(written,
            R"({"labels":{"":"","n10":"x\"y","n2":"第二章"},"parents":{"n3":"n1"},)"
            R"("order":{"empty":[],"root":["n2","n1","n2"]},"added":{"a1":"新节点"},"hidden":["n9","n4"]})");
  // Both compact and pretty output must read back to the same value.
  EXPECT_EQ(read_changes(written), sample_changes());
  EXPECT_EQ(read_changes(write_changes(sample_changes(), Style::pretty)), sample_changes());

  // A shorter array leaves the later keys empty; unknown keys are skipped.
  EXPECT_EQ(changes_from_value(parsed_value(R"([{"a":"b"}, {}, {"o":["p"]}])")),
            (Changes{.labels = {{"a", "b"}}, .order = {{"o", {"p"}}}}));
  EXPECT_EQ(changes_from_value(parsed_value(R"({"hidden":["h"],"zoom":3})")), Changes{.hidden = {"h"}});
  // In text, a map's repeated key keeps its last value.
  EXPECT_EQ(read_changes(R"({"labels":{"k":"first","k":"second"}})"), (Changes{.labels = {{"k", "second"}}}));
}

TEST(Changes, ReportTheFirstFailureWithItsMessage) {
  const struct {
    std::string_view json;
    std::string_view message;
  } from_value[] = {
      {R"({"hidden":"a"})", R"(invalid type: string "a", expected a sequence)"},
      {R"({"order":{"x":["y",1]}})", "invalid type: integer `1`, expected a string"},
      {R"({"labels":[]})", "invalid type: sequence, expected a map"},
      {R"({"parents":{"a":null}})", "invalid type: null, expected a string"},
      // Members of a parsed value come in byte order: "added" first.
      {R"({"labels":5,"hidden":5,"added":5})", "invalid type: integer `5`, expected a map"},
      {R"({"order":5,"hidden":true})", "invalid type: boolean `true`, expected a sequence"},
      {"[{},{},{},{},[],[]]", "invalid length 6, expected fewer elements in array"},
      {R"("changes")", R"(invalid type: string "changes", expected struct Changes)"},
  };
  for (const auto& [json, message] : from_value) {
    SCOPED_TRACE(json);
    EXPECT_THAT(changes_from_value(parsed_value(json)), FailsWith(std::string(message)));
  }
  // Only the text reader adds a position to the message.
  EXPECT_THAT(read_changes(R"({"hidden":[],"hidden":[]})"), FailsWith("duplicate field `hidden` at line 1 column 14"));
  // The same too-long array fails differently as text, as trailing characters, than as a parsed
  // value.
  EXPECT_THAT(read_changes("[{},{},{},{},[],[]]"), FailsWith("trailing characters at line 1 column 17"));
}

TEST(Changes, ArgumentFailureNamesTheKeyAndTheCommand) {
  // The failure gains the changes key and the save_diagram command name. Other keys such as "key"
  // are ignored on success.
  EXPECT_THAT(changes_arg(parsed_value(R"({"changes":[{},{},{},{},[],[]]})")),
              FailsWith("invalid args `changes` for command `save_diagram`: invalid length 6, expected fewer "
                        "elements in array"));
  EXPECT_EQ(changes_arg(parsed_value(R"({"changes":{"hidden":["n"]},"key":"k"})")), Changes{.hidden = {"n"}});
}

TEST(DiagramFile, WithoutAdjustmentsIsElevenLinesAndOneLineEnd) {
  // Pretty style with a two-space indent, version 1 and exactly one line end after the closing
  // brace.
  EXPECT_EQ(write_diagram("book:第一卷", Changes{}),
            "{\n"
            "  \"version\": 1,\n"
            "  \"key\": \"book:第一卷\",\n"
            "  \"changes\": {\n"
            "    \"labels\": {},\n"
            "    \"parents\": {},\n"
            "    \"order\": {},\n"
            "    \"added\": {},\n"
            "    \"hidden\": []\n"
            "  }\n"
            "}\n");
}

TEST(DiagramFile, ReadsBackTheKeyAndChangesItWasWrittenWith) {
  // A key with a newline round-trips through escaping, and the file still ends with a single line
  // end.
  const std::string text = write_diagram("k\n", sample_changes());
  EXPECT_TRUE(text.ends_with("}\n") && !text.ends_with("\n\n"));
  EXPECT_EQ(read_diagram(text), (Diagram{1, "k\n", sample_changes()}));
  // A Diagram may also be an array of version, key and changes, with [] read as empty Changes.
  EXPECT_EQ(read_diagram(R"([2, "k", []])"), (Diagram{2, "k", {}}));
  // The largest u32 is accepted and unknown keys are skipped; one more, 4294967296, is refused
  // below.
  EXPECT_EQ(read_diagram(R"({"key":"k","changes":{},"version":4294967295,"x":[1,{}]})"),
            (Diagram{4294967295u, "k", {}}));
}

TEST(DiagramFile, TextThatIsNotADiagramFailsWithItsPosition) {
  // A missing field is only known at the closing brace, so its column is the end of the object: 26
  // for the first text, 14 for the second. A version of 1.0 is refused even though its value is
  // whole.
  const struct {
    std::string_view text;
    std::string_view message;
  } cases[] = {
      {R"({"version":1,"changes":{}})", "missing field `key` at line 1 column 26"},
      {R"({"changes":{}})", "missing field `version` at line 1 column 14"},
      {R"({"version":1.0,"key":"k","changes":{}})", "invalid type: floating point `1.0`, expected u32 at line 1 column 12"},
      {R"({"version":-1,"key":"k","changes":{}})", "invalid value: integer `-1`, expected u32 at line 1 column 12"},
      {R"({"version":4294967296,"key":"k","changes":{}})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 12"},
      {R"({"version":1,"version":1,"key":"k","changes":{}})", "duplicate field `version` at line 1 column 14"},
      {R"([1, "k"])", "invalid length 2, expected struct Diagram with 3 elements at line 1 column 8"},
      {R"({"version":1,"key":"k","changes":{"hidden":"a"}})",
       R"(invalid type: string "a", expected a sequence at line 1 column 44)"},
      {"{\"version\":1,\"key\":\"k\",\"changes\":{}}\n{}", "trailing characters at line 2 column 1"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    EXPECT_THAT(read_diagram(text), FailsWith(std::string(message)));
  }
}

TEST(DiagramState, IsWrittenCompactWithARevisionOrNull) {
  // An absent revision is written as null, not left out.
  EXPECT_EQ(write_diagram_state({std::nullopt, {}}), R"({"revision":null,"changes":)" + std::string(empty_changes_compact) + "}");
  // A 64-character revision is written as is, between quotes.
  const std::string revision(64, 'c');
  EXPECT_EQ(write_diagram_state({revision, {.hidden = {"n"}}}),
            R"({"revision":")" + revision +
                R"(","changes":{"labels":{},"parents":{},"order":{},"added":{},"hidden":["n"]}})");
}

}  // namespace
}  // namespace penwick::model
