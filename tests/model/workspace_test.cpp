/*
 * Tests the workspace records: Settings read from text in object or array form and written in
 * pretty form, plus the compact writers for the tree of roots and for the outcome that pairs a
 * tree with an optional selected Item. read_settings reports failures with line and column, and
 * every writer here fails when a path is not UTF-8.
 */
#include "model/workspace.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/test_support.hpp"

namespace penwick::model {

using namespace json;

namespace {

using testing::FailsWith;

// A Mount array is peer, id, path, so the second mount reads with peer true. The first mount, an
// object without "peer", reads with peer false.
TEST(Settings, ReadsObjectAndArrayFormsWithDefaults) {
  const Settings expected{"/home/u/Documents/Penwick/文稿箱", std::nullopt,
                          {{false, "0123456789abcdef0123", "/srv/novels"}, {true, "aaaaaaaaaaaaaaaaaaaa", "/p"}}};
  // Any key order, unknown keys ignored, "welcome_file" null or absent is
  // none, a Mount without "peer" is a chosen folder; a Mount as an array.
  EXPECT_EQ(read_settings(R"({"external": [{"path": "/srv/novels", "id": "0123456789abcdef0123", "x": 1},
                                           [true, "aaaaaaaaaaaaaaaaaaaa", "/p"]],
                              "welcome_file": null, "future": {"a": []},
                              "managed": "/home/u/Documents/Penwick/文稿箱"})"),
            expected);
  // A Settings array is managed, welcome_file, external.
  EXPECT_EQ(read_settings(R"(["/l", "欢迎.md", []])"), (Settings{"/l", "欢迎.md", {}}));
  // Paths are taken unchanged.
  EXPECT_EQ(read_settings(R"({"managed": "rel/../x/", "external": []})")->managed.native(), "rel/../x/");
}

// The array form needs all three elements, so unlike the object form it cannot leave out
// welcome_file. A null second element still counts toward a length of two.
TEST(Settings, RefusesWhatBreaksTheTable) {
  const struct {
    std::string_view json;
    std::string_view message;
  } cases[] = {
      {R"({"managed": "/l"})", "missing field `external` at line 1 column 17"},
      {R"({"managed": "/l", "external": [{"path": "/m"}]})", "missing field `id` at line 1 column 45"},
      {R"({"managed": "/l", "external": [["a", "/m"]]})",
       "invalid type: string \"a\", expected a boolean at line 1 column 33"},
      {R"({"managed": "/l", "external": [[]]})", "invalid length 1, expected struct Mount with 3 elements at line 1 column 33"},
      {R"({"managed": "/l", "managed": "/m", "external": []})", "duplicate field `managed` at line 1 column 19"},
      {R"({"managed": 5, "external": []})", "invalid type: integer `5`, expected a string at line 1 column 13"},
      {R"({"managed": "/l", "external": {}})", "invalid type: map, expected a sequence at line 1 column 31"},
      {R"({"managed": "/l", "external": []} x)", "trailing characters at line 1 column 35"},
      {R"({"managed": "/l", "external": [)", "EOF while parsing a list at line 1 column 32"},
      {R"(["/l"])", "invalid length 2, expected struct Settings with 3 elements at line 1 column 6"},
      {R"(["/l", null])", "invalid length 2, expected struct Settings with 3 elements at line 1 column 12"},
      {"[]", "invalid length 0, expected struct Settings with 3 elements at line 1 column 2"},
      {"\"/l\"", "invalid type: string \"/l\", expected struct Settings at line 1 column 1"},
  };
  for (const auto& [json, message] : cases) {
    SCOPED_TRACE(json);
    EXPECT_THAT(read_settings(json), FailsWith(std::string(message)));
  }
}

// The pretty form ends at the closing brace, and welcome_file sits between managed and external
// only when set.
TEST(Settings, WritesThePrettyFormWithoutFinalLineEnd) {
  EXPECT_EQ(write_settings({"/l", std::nullopt, {}}), "{\n  \"managed\": \"/l\",\n  \"external\": []\n}");
  EXPECT_EQ(write_settings({"/l", "w.md", {{false, "id1", "/a"}, {true, "id2", "/b"}}}),
            "{\n"
            "  \"managed\": \"/l\",\n"
            "  \"welcome_file\": \"w.md\",\n"
            "  \"external\": [\n"
            "    {\n"
            "      \"peer\": false,\n"
            "      \"id\": \"id1\",\n"
            "      \"path\": \"/a\"\n"
            "    },\n"
            "    {\n"
            "      \"peer\": true,\n"
            "      \"id\": \"id2\",\n"
            "      \"path\": \"/b\"\n"
            "    }\n"
            "  ]\n"
            "}");
  // What was read back from a file without "peer" or with a null welcome
  // letter is written in full form.
  auto read = read_settings(R"({"welcome_file": null, "managed": "/l", "external": [{"id": "i", "path": "/m"}]})");
  ASSERT_TRUE(read.has_value());
  // peer is always written, so a mount read without it comes out with "peer": false, and a null
  // welcome_file is left out.
  EXPECT_EQ(write_settings(*read),
            "{\n  \"managed\": \"/l\",\n  \"external\": [\n    {\n      \"peer\": false,\n      \"id\": \"i\",\n"
            "      \"path\": \"/m\"\n    }\n  ]\n}");
  // Reading the written text gives back the same Settings.
  EXPECT_EQ(read_settings(*write_settings(*read)), read);

  // A non-UTF-8 path, whether in managed or in a mount, fails with the path message.
  EXPECT_THAT(write_settings({"/l\xFF", std::nullopt, {}}), FailsWith("path contains invalid UTF-8 characters"));
  EXPECT_THAT(write_settings({"/l", std::nullopt, {{false, "i", "/m\xC3"}}}),
              FailsWith("path contains invalid UTF-8 characters"));
}

// Roots are written id, path, managed, peer, online, warning, nodes, with warning null when
// absent. Nodes are written rel, title, folder.
TEST(TreeRecords, WriteCompactWithEveryKey) {
  Root library{"managed", "/l", true, false, true, std::nullopt, {{"卷一", "卷一", true}, {"卷一/a.md", "", false}}};
  Root offline{"0123", "/m", false, true, false, std::nullopt, {}};
  Root warned{"4567", "/w", false, false, true, "MANIFEST_INVALID", {}};
  const Tree tree{{library, offline, warned}};
  const std::string roots =
      R"({"roots":[{"id":"managed","path":"/l","managed":true,"peer":false,"online":true,"warning":null,)"
      R"("nodes":[{"rel":"卷一","title":"卷一","folder":true},{"rel":"卷一/a.md","title":"","folder":false}]},)"
      R"({"id":"0123","path":"/m","managed":false,"peer":true,"online":false,"warning":null,"nodes":[]},)"
      R"({"id":"4567","path":"/w","managed":false,"peer":false,"online":true,"warning":"MANIFEST_INVALID","nodes":[]}]})";
  EXPECT_EQ(write_tree(tree), roots);
  // An outcome is the tree followed by selection, which is null when absent or else the selected
  // Item.
  EXPECT_EQ(write_outcome({tree, std::nullopt}), R"({"tree":)" + roots + R"(,"selection":null})");
  EXPECT_EQ(write_outcome({Tree{}, Item{"managed", "卷一/\"a\".md"}}),
            R"({"tree":{"roots":[]},"selection":{"root":"managed","rel":"卷一/\"a\".md"}})");

  // A single root with a non-UTF-8 path makes both write_tree and write_outcome fail.
  offline.path = "/m\xFF";
  EXPECT_THAT(write_tree({{offline}}), FailsWith("path contains invalid UTF-8 characters"));
  EXPECT_THAT(write_outcome({{{offline}}, std::nullopt}), FailsWith("path contains invalid UTF-8 characters"));
}

}  // namespace
}  // namespace penwick::model
