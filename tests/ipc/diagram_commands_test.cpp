/*
 * Tests the diagram commands through the dispatcher. load_diagram and save_diagram keep one map of
 * changes per key under ".novel/maps", in a file named by the key's content revision, and any item
 * of the root reaches it. A save states the revision it last read, with JSON null standing for no
 * map, and a stale or missing revision is refused. Bad keys, paths, roots and argument shapes are
 * refused without writing. export_diagram asks the scripted dialogs for a path and writes the
 * given content unchanged.
 */
#include "command_fixture.hpp"
#include "text/revision.hpp"

namespace penwick::ipc {
namespace {

// What a load answers for a key that has no saved map.
constexpr std::string_view empty_changes = R"({"labels":{},"parents":{},"order":{},"added":{},"hidden":[]})";

class DiagramCommands : public CommandFixture {
 protected:
  void SetUp() override {
    load();
    write("Book/第一章.md", "正文");
  }

  // Naming the file by the key's content revision keeps the file name fixed in length however long
  // the key is.
  fs::path map_file(std::string_view key) const {
    return library / ".novel" / "maps" / (text::content_revision(key) + ".json");
  }

  Reply load_diagram(const std::string& at, std::string_view key) {
    return call("load_diagram", R"({"at":)" + at + R"(,"key":")" + std::string(key) + R"("})");
  }
  // An empty `revision` leaves the member out; "null" sends JSON null; anything else is sent as
  // given.
  Reply save_diagram(const std::string& at, std::string_view key, std::string_view revision, std::string_view changes) {
    return call("save_diagram", R"({"at":)" + at + R"(,"key":")" + std::string(key) + "\"" +
                                    (revision.empty() ? "" : R"(,"revision":)" + std::string(revision)) +
                                    R"(,"changes":)" + std::string(changes) + "}");
  }
};

TEST_F(DiagramCommands, SavesAndLoadsThroughAnyItemOfTheRoot) {
  EXPECT_EQ(load_diagram(item(""), "book:一"),
            json_reply(R"({"revision":null,"changes":)" + std::string(empty_changes) + "}"));

  // Saving with revision null claims that no map exists yet for the key.
  const Reply saved =
      save_diagram(item("Book/第一章.md"), "book:一", "null", R"({"hidden":["n1"],"labels":{"n1":"序"}})");
  ASSERT_EQ(saved.form, Reply::Form::json) << saved.body;
  // The revision answered is the b3sum of the map file just written.
  EXPECT_EQ(saved.body, '"' + testing::b3sum_of(map_file("book:一")) + '"');
  EXPECT_EQ(load_diagram(item("Book"), "book:一"),
            json_reply(R"({"revision":)" + saved.body +
                       R"(,"changes":{"labels":{"n1":"序"},"parents":{},"order":{},"added":{},"hidden":["n1"]}})"));

  // Once a map exists, a save without a revision gets MAP_CONFLICT, while one with the wrong
  // revision gets CONFLICT.
  EXPECT_EQ(save_diagram(item(""), "book:一", "", "{}"), error_reply("MAP_CONFLICT"));
  EXPECT_EQ(save_diagram(item(""), "book:一", '"' + text::content_revision("x") + '"', "{}"), error_reply("CONFLICT"));
  const Reply resaved = save_diagram(item(""), "book:一", saved.body, "{}");
  EXPECT_EQ(member(load_diagram(item(""), "book:一"), "revision"), resaved.body);
}

TEST_F(DiagramCommands, BadInputIsRefusedAndWritesNothing) {
  // A key of 8193 characters is refused while one of 8192 is accepted.
  const std::string too_long(8193, 'k');
  EXPECT_EQ(save_diagram(item(""), too_long, "", "{}"), error_reply("INVALID_NAME"));
  EXPECT_EQ(save_diagram(item(""), std::string(8192, 'k'), "", "{}").form, Reply::Form::json);
  EXPECT_EQ(
      save_diagram(item(""), "k", "", R"({"hidden":"n1"})"),
      error_reply(
          R"(invalid args `changes` for command `save_diagram`: invalid type: string "n1", expected a sequence)"));
  EXPECT_EQ(save_diagram(item("Missing.md"), "k", "", "{}"), error_reply("No such file or directory (os error 2)"));
  EXPECT_EQ(load_diagram(item("nowhere", ""), "k"), error_reply("UNKNOWN_ROOT"));
  EXPECT_EQ(load_diagram(item(".novel"), "k"), error_reply("INVALID_PATH"));
  // Only the 8192-character save wrote a map; no refused call left a file.
  EXPECT_EQ(testing::folder_names(library / ".novel" / "maps").size(), 1u);

  // ".novel" becomes a symlink to a folder outside the library, and both commands refuse it.
  fs::rename(library / ".novel", folder / "metadata");
  fs::create_directory_symlink(folder / "metadata", library / ".novel");
  EXPECT_EQ(load_diagram(item(""), "k"), error_reply("INVALID_PATH"));
  EXPECT_EQ(save_diagram(item(""), "k", "", "{}"), error_reply("INVALID_PATH"));
}

TEST_F(DiagramCommands, ExportOffersTheMapsNameAndWritesTheContentAsGiven) {
  const std::string content = "<?xml version=\"1.0\"?>\r\n<opml version=\"2.0\"><body/></opml>";
  // The content is sent JSON-escaped, and the file must hold the unescaped bytes, CRLF included.
  const std::string arguments =
      R"({"name":"第一章/草稿","format":"opml","content":")" +
      std::string("<?xml version=\\\"1.0\\\"?>\\r\\n<opml version=\\\"2.0\\\"><body/></opml>") + R"(","en":false})";
  // With no answer from the dialog the reply is false; the Chinese title follows `en` false, and
  // "/" in the name becomes a space in the suggested file name.
  EXPECT_EQ(call("export_diagram", arguments), json_reply("false"));
  EXPECT_EQ(dialogs.requests().back(),
            (DialogRequest{"导出思维导图", "第一章 草稿.opml", FileFilter{"opml", {"opml"}}}));

  // The upper-case extension ".OPML" is accepted.
  dialogs.answer_next({folder / "Map.OPML"});
  EXPECT_EQ(call("export_diagram", arguments), json_reply("true"));
  EXPECT_EQ(testing::read_bytes(folder / "Map.OPML"), content);

  dialogs.answer_next({folder / "map.svg"});
  // An empty name suggests "无题.opml", and a chosen path with another extension is refused before
  // anything is written.
  EXPECT_EQ(call("export_diagram", R"({"name":"","format":"opml","content":"x","en":true})"),
            error_reply("MAP_EXTENSION"));
  EXPECT_EQ(dialogs.requests().back(), (DialogRequest{"Export Mind Map", "无题.opml", FileFilter{"opml", {"opml"}}}));
  EXPECT_FALSE(fs::exists(folder / "map.svg"));
}

}  // namespace
}  // namespace penwick::ipc
