/*
 * Tests the generic record readers on Item, Edit, Chapter and Part: read_value on a parsed value
 * with a Source, read_text on raw text with positions, and read_argument on a command's argument
 * object, along with write_item. read_as first passes the text through parsed_value, so members
 * are seen once and in byte order. That order decides which of several faults gets reported.
 */
#include "model/records.hpp"
#include "parsed_value.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "json/command_arguments.hpp"
#include "json/reader.hpp"
#include "support/test_support.hpp"

namespace penwick::model {

using namespace json;

namespace {

using testing::FailsWith;

// source defaults to argument, the case for values taken from a command's arguments.
template <typename C>
auto read_as(std::string_view json, Source source = Source::argument) {
  return read_value<C>(parsed_value(json), source);
}

TEST(Item, ReadsObjectAndArrayFormsIgnoringUnknownKeys) {
  const Item root{"managed", ""};
  EXPECT_EQ(read_as<RecordOf<Item>>(R"(["managed", ""])"), root);
  EXPECT_EQ(read_as<RecordOf<Item>>(R"({"rel":"", "root":"managed", "extra":[1]})"), root);
  // Source::text reads the unsorted parse result directly and reaches the same Item.
  EXPECT_EQ(read_value<RecordOf<Item>>(*parse_json(R"({"root":"managed","rel":""})"), Source::text), root);
}

// The read's failure, or "" when it succeeded.
template <typename C>
std::string failure_of(std::string_view json, Source source) {
  auto read = read_as<C>(json, source);
  return read ? std::string() : read.error();
}

// Each case pairs one instantiated reader with its exact message. For a too-long Part array,
// Source::change changes the wording to "expected 4 elements in sequence", where an argument read
// gives "expected fewer elements in array".
TEST(Records, ReportTheFirstFailureWithItsExactMessage) {
  struct Case {
    std::string_view json;
    std::string (*read)(std::string_view, Source);
    std::string_view message;
    Source source = Source::argument;
  };
  // These are plain function pointers, so one Case type can hold readers of different record
  // types.
  const auto item = failure_of<RecordOf<Item>>;
  const auto edits = failure_of<ListOf<RecordOf<Edit>>>;
  const auto chapters = failure_of<ListOf<RecordOf<Chapter>>>;
  const auto parts = failure_of<ListOf<RecordOf<Part>>>;
  const Case cases[] = {
      // "rel" sorts before "root", so it is read first.
      {R"({"root":1,"rel":2})", item, "invalid type: integer `2`, expected a string"},
      {"[5]", item, "invalid type: integer `5`, expected a string"},
      {R"(["managed"])", item, "invalid length 1, expected struct Item with 2 elements"},
      {R"(["a","b","c"])", item, "invalid length 3, expected fewer elements in array"},
      {"null", item, "invalid type: null, expected struct Item"},
      {R"([{"from":1.0,"to":2,"text":""}])", edits, "invalid type: floating point `1.0`, expected usize"},
      {R"([{"from":-1,"to":2,"text":""}])", edits, "invalid value: integer `-1`, expected usize"},
      {R"([[0,0,"a"],{"from":1,"to":2},[3,4,"c"]])", edits, "missing field `text`"},
      {R"({"from":0,"to":0,"text":""})", edits, "invalid type: map, expected a sequence"},
      {R"([{"at":["managed","a.md"],"revision":"r","edits":{}}])", chapters, "invalid type: map, expected a sequence"},
      // Present keys are read before any absent key is reported.
      {R"([{"at":5,"revision":"r"}])", chapters, "invalid type: integer `5`, expected struct Item"},
      {R"([{"at":["managed","a.md"],"revision":"r"}])", chapters, "missing field `edits`"},
      {R"([[0,"t","v",0,"chapter"]])", parts, "invalid length 5, expected 4 elements in sequence", Source::change},
      {R"([[0,"t","v"]])", parts, "invalid length 3, expected struct Part with 4 elements", Source::change},
  };
  for (const auto& [json, read, message, source] : cases) {
    SCOPED_TRACE(json);
    EXPECT_EQ(read(json, source), message);
  }
}

// Lists keep element order and may mix array and object forms. A from greater than to, as in 9 and
// 2, is accepted, and a Part's unknown "kind" is ignored.
TEST(Records, ReadTheWholeListInOrder) {
  EXPECT_EQ(read_as<ListOf<RecordOf<Edit>>>(R"([{"from":9,"to":2,"text":"x"},[0,0,""]])"),
            (std::vector<Edit>{{9, 2, "x"}, {0, 0, ""}}));
  EXPECT_EQ(read_as<ListOf<RecordOf<Chapter>>>(R"([{"at":{"root":"r","rel":"a"},"revision":"v","edits":[[1,2,"t"]]}])"),
            (std::vector<Chapter>{{{"r", "a"}, "v", {{1, 2, "t"}}}}));
  const Part part{12, "第一章", "第一卷", 1};
  EXPECT_EQ(read_as<ListOf<RecordOf<Part>>>(
                R"([{"from":12,"title":"第一章","volume":"第一卷","group":1,"kind":"chapter"}])", Source::change),
            std::vector<Part>{part});
  EXPECT_EQ(read_as<ListOf<RecordOf<Part>>>(R"([[12,"第一章","第一卷",1]])", Source::change), std::vector<Part>{part});
}

// Raw text keeps repeats, so a repeated known field is refused with its position while the
// repeated unknown "kind" is accepted. A third Item element is reported as trailing characters.
TEST(Records, ReadFromTextWithPositions) {
  EXPECT_THAT(read_text<RecordOf<Item>>("{\"root\":\"managed\",\n \"rel\":\"a\",\"root\":\"x\"}"),
              FailsWith("duplicate field `root` at line 2 column 12"));
  EXPECT_THAT(read_text<RecordOf<Item>>(R"(["managed","a","b"])"), FailsWith("trailing characters at line 1 column 16"));
  EXPECT_EQ(read_text<RecordOf<Part>>(R"({"kind":1,"group":0,"volume":"","title":"t","from":3,"kind":2})"),
            (Part{3, "t", "", 0}));
}

// Required and optional arguments differ. A required key that is null gets a type error and an
// absent one gets a missing-key message, while Optional turns both null and absence into nullopt.
// The list read fails on its first element, the string "managed".
TEST(CommandArguments, WrapFailuresWithTheKeyAndTheCommand) {
  const Value arguments = parsed_value(R"({"at":null,"dir":["managed",""],"edits":[[0,1,""]]})");
  EXPECT_THAT(read_argument<RecordOf<Item>>(arguments, "read_document", "at"),
              FailsWith("invalid args `at` for command `read_document`: invalid type: null, expected struct Item"));
  EXPECT_THAT(read_argument<RecordOf<Item>>(arguments, "tidy_folder", "folder"),
              FailsWith("invalid args `folder` for command `tidy_folder`: command tidy_folder missing required key folder"));
  EXPECT_EQ(read_argument<RecordOf<Item>>(arguments, "import_files", "dir"), (Item{"managed", ""}));
  EXPECT_EQ(read_argument<Optional<RecordOf<Item>>>(arguments, "export_text", "layout"), std::nullopt);
  EXPECT_EQ(read_argument<Optional<RecordOf<Item>>>(arguments, "export_text", "at"), std::nullopt);
  EXPECT_THAT(read_argument<ListOf<RecordOf<Edit>>>(arguments, "save_document", "dir"),
              FailsWith("invalid args `dir` for command `save_document`: invalid type: string \"managed\", expected "
                        "struct Edit"));
}

// Writes root then rel with quotes escaped. A path that is not UTF-8 gets the path-specific
// message.
TEST(WriteItem, WritesCompactRootThenRel) {
  EXPECT_EQ(write_item({"managed", "第一卷/\"引子\".md"}), R"({"root":"managed","rel":"第一卷/\"引子\".md"})");
  EXPECT_THAT(write_item({"managed", "bad\xC0"}), FailsWith("path contains invalid UTF-8 characters"));
}

}  // namespace
}  // namespace penwick::model
