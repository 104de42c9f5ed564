/*
 * Exercises the manifest reader and writer by reading JSON text, checking the parsed fields or the
 * refusal, and comparing written text byte for byte. round_trip chains read_manifest into a
 * compact write_manifest, so most cases give both an accepted input and its canonical output: five
 * keys always written in a fixed order, optional keys only when non-empty, maps in byte order, and
 * unknown keys kept after tags. The same byte-exact checks cover one TrashedMetadata record,
 * Materials with its trailing revision, and TrashPage.
 */
#include "model/manifest.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/test_support.hpp"

namespace penwick::model {

using namespace json;

namespace {

using testing::FailsStartingWith;
using testing::Succeeds;

// Any input whose optional keys are all absent, zero or empty must write back to exactly this
// text.
constexpr std::string_view empty_manifest_compact = R"({"version":1,"order":{},"trash":{},"notes":[],"tags":{}})";

// The manifest read from `json` and written back compact; the failure's
// message when either step fails.
std::string round_trip(std::string_view json) {
  // Each failure is returned as its message, so a mismatch in EXPECT_EQ shows the reader's or
  // writer's message instead of a bare false.
  auto manifest = read_manifest(std::string(json));
  if (!manifest) return manifest.error();
  auto written = write_manifest(*manifest, Style::compact);
  return written ? *written : written.error();
}

// Reading "{}" gives version 1, trash generation 0 and empty collections. Pretty style indents by
// two spaces and ends on the closing brace with no newline.
TEST(Manifest, EmptyObjectReadsAsDefaultsAndWritesTheFiveAlwaysWrittenKeys) {
  auto manifest = read_manifest("{}");
  ASSERT_THAT(manifest, Succeeds());
  EXPECT_EQ(manifest->version, 1);
  EXPECT_EQ(manifest->trash_generation, 0u);
  EXPECT_TRUE(manifest->order.empty() && manifest->notes.empty() && manifest->unknown_keys.empty());
  EXPECT_EQ(write_manifest(*manifest, Style::pretty),
            "{\n"
            "  \"version\": 1,\n"
            "  \"order\": {},\n"
            "  \"trash\": {},\n"
            "  \"notes\": [],\n"
            "  \"tags\": {}\n"
            "}");
}

// trashGeneration, trashMetadata and typography are written only when non-zero or non-empty, so
// zero or empty values read in vanish.
TEST(Manifest, ZeroAndEmptyValuesOfOmittedKeysVanishOnWriting) {
  EXPECT_EQ(round_trip(R"({"trashGeneration":0,"trashMetadata":{},"typography":{}})"), empty_manifest_compact);
}

TEST(Manifest, EveryKnownKeyRoundTripsInKeyOrder) {
  // Written in key order already, so the text comes back byte for byte.
  const std::string_view full =
      R"({"version":1,"order":{"":["b.md","a"],"a":["c.md"]},"trash":{"t1":"old/x.md"},"trashGeneration":18446744073709551615,)"
      R"("trashMetadata":{"t1":{"typography":{"":{"revision":"r1","styles":{},"titleLine":true}},"tags":{"":["done"]},"order":{},"position":2}},)"
      R"("typography":{"b.md":{"revision":"r2","styles":{}}},"notes":["idea","\"quoted\""],"tags":{"a/c.md":["x","y"]}})";
  // The order map keeps its empty-string key, and trashGeneration holds the largest unsigned
  // 64-bit value without loss.
  EXPECT_EQ(round_trip(full), full);
}

// The refusals cover: a version outside 0 to 255 or not an integer; null or wrongly typed
// collections and elements; a trashGeneration that is negative or one past the 64-bit maximum; a
// typography entry without a revision; and a known key repeated even with the same value. They
// also cover a top level that is not one object, a second value after it, bytes before the brace,
// and unterminated text.
TEST(Manifest, RefusesWhatIsNotAManifest) {
  const std::string_view refused[] = {
      R"({"version":256})",
      R"({"version":-1})",
      R"({"version":1.5})",
      R"({"version":"1"})",
      R"({"version":null})",
      R"({"order":null})",
      R"({"notes":null})",
      R"({"notes":[1]})",
      R"({"order":{"":"a"}})",
      R"({"trash":{"k":["a"]}})",
      R"({"tags":[]})",
      R"({"trashGeneration":-1})",
      R"({"trashGeneration":18446744073709551616})",
      R"({"trashMetadata":{"k":5}})",
      R"({"typography":{"a.md":{"styles":{}}}})",
      R"({"version":1,"version":1})",
      R"({"notes":[],"x":1,"notes":[]})",
      "[]",
      "[1]",
      "null",
      "{} {}",
      "\xEF\xBB\xBF{}",
      R"({"version":1)",
  };
  for (std::string_view json : refused) {
    SCOPED_TRACE(json);
    EXPECT_FALSE(read_manifest(std::string(json)).has_value());
  }
}

// The version is only range-checked as an 8-bit unsigned integer, so 0 and 255 read as given
// rather than being replaced by 1.
TEST(Manifest, ReadsAnyVersionThatFitsEightBits) {
  for (auto [json, version] : {std::pair{R"({"version":0})", 0}, {R"({"version":2})", 2}, {R"({"version":255})", 255}}) {
    SCOPED_TRACE(json);
    auto manifest = read_manifest(json);
    ASSERT_THAT(manifest, Succeeds());
    EXPECT_EQ(manifest->version, version);
  }
}

// Only the prefix is compared, so any column text after the line number is free to vary. Putting
// 256 after a newline shows that lines count from 1.
TEST(Manifest, ReaderMessagesCarryTheirPosition) {
  EXPECT_THAT(read_manifest("[]"), FailsStartingWith("invalid type: sequence, expected struct Manifest at line 1"));
  EXPECT_THAT(read_manifest("{\n\"version\": 256}"),
              FailsStartingWith("invalid value: integer `256`, expected u8 at line 2"));
}

// Keys compare as bytes, so "B" (0x42) precedes "b" (0x62), which precedes the multi-byte "文". A
// repeated map key keeps its last value, whereas a repeated top-level known key is refused.
TEST(Manifest, MapsAreWrittenInByteOrderAndKeepTheLastOfARepeatedKey) {
  EXPECT_EQ(round_trip(R"({"tags":{"b":["1"],"文":["2"],"B":["3"]}})"),
            R"({"version":1,"order":{},"trash":{},"notes":[],"tags":{"B":["3"],"b":["1"],"文":["2"]}})");
  EXPECT_EQ(round_trip(R"({"order":{"x":["first"],"y":[],"x":["last"]}})"),
            R"({"version":1,"order":{"x":["last"],"y":[]},"trash":{},"notes":[],"tags":{}})");
}

TEST(Manifest, UnknownKeysAreKeptAndWrittenSortedAfterTags) {
  // Unknown keys may repeat ("dup" ends as 2), leaving three of them. Their nested objects are
  // also written sorted, with the later "b" replacing the earlier one.
  auto manifest = read_manifest(R"({"z":{"b":1,"a":[{"d":null,"c":2.5}],"b":"last"},"a":true,"dup":1,"version":1,"dup":2})");
  ASSERT_THAT(manifest, Succeeds());
  EXPECT_EQ(manifest->unknown_keys.size(), 3u);
  EXPECT_EQ(write_manifest(*manifest, Style::compact),
            R"({"version":1,"order":{},"trash":{},"notes":[],"tags":{},)"
            R"("a":true,"dup":2,"z":{"a":[{"c":2.5,"d":null}],"b":"last"}})");
  // Pretty style expands nested unknown values one element per line at the next indentation level.
  EXPECT_EQ(write_manifest(*read_manifest(R"({"extra":{"k":[1]}})"), Style::pretty),
            "{\n"
            "  \"version\": 1,\n"
            "  \"order\": {},\n"
            "  \"trash\": {},\n"
            "  \"notes\": [],\n"
            "  \"tags\": {},\n"
            "  \"extra\": {\n"
            "    \"k\": [\n"
            "      1\n"
            "    ]\n"
            "  }\n"
            "}");
}

// In the array form the second element is read as tags, and more than four elements or a negative
// position is refused. The writer always emits tags, order and position, with position null when
// absent and typography first only when non-empty. Unknown keys such as "further" are dropped.
TEST(TrashedMetadata, ReadsObjectAndArrayFormsAndWritesOnlyItsFourKeys) {
  struct Case {
    std::string_view metadata;
    std::string_view written;
  };
  const Case cases[] = {
      {R"([{},{"a":["x"]}])", R"({"tags":{"a":["x"]},"order":{},"position":null})"},
      {"[]", R"({"tags":{},"order":{},"position":null})"},
      {R"({"position":3,"further":true})", R"({"tags":{},"order":{},"position":3})"},
      {R"({"typography":{},"order":{"":["a"]}})", R"({"tags":{},"order":{"":["a"]},"position":null})"},
      {R"({"typography":{"":{"revision":"r","styles":{}}}})",
       R"({"typography":{"":{"revision":"r","styles":{}}},"tags":{},"order":{},"position":null})"},
  };
  for (const auto& [metadata, written] : cases) {
    SCOPED_TRACE(metadata);
    const std::string json = std::string(R"({"trashMetadata":{"k":)") + std::string(metadata) + "}}";
    auto manifest = read_manifest(json);
    ASSERT_THAT(manifest, Succeeds());
    EXPECT_EQ(write_text<RecordOf<TrashedMetadata>>(manifest->trash_metadata.at("k"), Style::compact), written);
  }
  EXPECT_FALSE(read_manifest(R"({"trashMetadata":{"k":[{},{},{},null,1]}})").has_value());
  EXPECT_FALSE(read_manifest(R"({"trashMetadata":{"k":{"position":-1}}})").has_value());
}

// A default Materials writes the default manifest and then a null revision. A loaded one puts the
// manifest's own keys, including the unknown "zz", before "revision".
TEST(Materials, WritesTheManifestFlatThenTheRevision) {
  Materials without_file;
  EXPECT_EQ(write_materials(without_file),
            R"({"version":1,"order":{},"trash":{},"notes":[],"tags":{},"revision":null})");

  auto manifest = read_manifest(R"({"zz":0,"trashGeneration":4,"notes":["n"]})");
  ASSERT_THAT(manifest, Succeeds());
  const Materials loaded{*manifest, std::string(64, 'a')};
  EXPECT_EQ(write_materials(loaded), R"({"version":1,"order":{},"trash":{},"trashGeneration":4,"notes":["n"],"tags":{},)"
                                     R"("zz":0,"revision":")" +
                                         std::string(64, 'a') + "\"}");
}

// next is null when empty and a plain integer otherwise. In text, the newline is escaped and
// non-ASCII characters are kept as they are.
TEST(TrashPage, WritesItsThreeKeysInOrder) {
  EXPECT_EQ(write_trash_page({"第一页\n", std::nullopt, false}), R"({"text":"第一页\n","next":null,"folder":false})");
  EXPECT_EQ(write_trash_page({"", 4096, true}), R"({"text":"","next":4096,"folder":true})");
}

// The byte 0xFF never occurs in UTF-8, so a note holding it makes the writer fail with
// invalid_text_error instead of producing text.
TEST(Manifest, WritingFailsForTextThatIsNotUtf8) {
  Manifest manifest;
  manifest.notes.push_back("\xFF");
  EXPECT_THAT(write_manifest(manifest, Style::pretty), testing::FailsWith(std::string(invalid_text_error)));
}

}  // namespace
}  // namespace penwick::model
