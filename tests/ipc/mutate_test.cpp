#include <unistd.h>

#include "command_fixture.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "text/revision.hpp"

namespace penwick::ipc {
namespace {

class Mutate : public CommandFixture {
 protected:
  void SetUp() override { load(); }

  // The selection of a successful mutate, as compact JSON; the error otherwise.
  std::string mutate(const std::string& op) {
    const Reply reply = call("mutate", R"({"op":)" + op + "}");
    if (reply.form != Reply::Form::json) return "error: " + reply.body;
    auto outcome = json::parse_json(reply.body);
    EXPECT_TRUE(outcome.has_value());
    return json::write_json(*json::find_member(*outcome, "selection"), json::Style::compact).value();
  }

  std::string manifest_revision() const {
    return text::content_revision(testing::read_bytes(library / ".novel" / "manifest.json"));
  }
};

TEST_F(Mutate, EveryKindAnswersTheTreeAndItsSelection) {
  EXPECT_EQ(mutate(R"({"kind":"welcome","en":false})"), item("写给用户的一封信.md"));
  EXPECT_EQ(mutate(R"({"kind":"newDocument","dir":)" + item("") + R"(,"en":true})"), item("Untitled.md"));
  EXPECT_EQ(mutate(R"({"kind":"newDocument","dir":)" + item("") + R"(,"en":false})"), item("无标题文稿.md"));
  EXPECT_EQ(mutate(R"({"kind":"newFolder","dir":)" + item("") + R"(,"name":"Book"})"), item("Book"));
  EXPECT_EQ(mutate(R"({"kind":"copyDraft","dir":)" + item("Book") + R"(,"text":"第一章\n正文\n","name":"a/b"})"),
            item("Book/a b.md"));
  EXPECT_EQ(mutate(R"({"kind":"rename","at":)" + item("Untitled.md") + R"(,"name":"Opening"})"), item("Opening.md"));
  EXPECT_EQ(mutate(R"({"kind":"move","at":)" + item("Opening.md") + R"(,"to":)" + item("Book") + "}"),
            item("Book/Opening.md"));
  EXPECT_EQ(mutate(R"({"kind":"tag","at":)" + item("Book") + R"(,"tag":" draft ","remove":false})"), "null");
  EXPECT_EQ(mutate(R"({"kind":"note","root":"managed","text":"idea"})"), "null");
  EXPECT_EQ(mutate(R"({"kind":"trash","at":)" + item("Book/Opening.md") + "}"), "null");
  EXPECT_EQ(mutate(R"({"kind":"restore","root":"managed","key":"Opening.md"})"), item("Book/Opening.md"));

  const std::string manuscript_revision = text::content_revision("第一章\n正文\n");
  EXPECT_EQ(mutate(R"({"kind":"split","at":)" + item("Book/a b.md") + R"(,"dir":)" + item("Book") +
                   R"(,"revision":")" + manuscript_revision +
                   R"(","parts":[{"from":0,"title":"第一章","volume":"","group":0}]})"),
            item("Book/a b-分章"));

  EXPECT_EQ(mutate(R"({"kind":"trash","at":)" + item("无标题文稿.md") + "}"), "null");
  EXPECT_EQ(mutate(R"({"kind":"purgeTrash","root":"managed","keys":["无标题文稿.md"],"revision":")" +
                   manifest_revision() + R"("})"),
            "null");

  const std::string peer = mutate(R"({"kind":"newPeer","name":"Shelf"})");
  ASSERT_TRUE(peer.ends_with(R"(","rel":""})")) << peer;
  const std::string peer_id = peer.substr(9, 20);
  EXPECT_EQ(mutate(R"({"kind":"renamePeer","root":")" + peer_id + R"(","name":"Shelf 2"})"), peer);
  EXPECT_EQ(mutate(R"({"kind":"unmount","root":")" + peer_id + R"("})"), "null");
  EXPECT_EQ(mutate(R"({"kind":"unmount","root":"managed"})"), "error: MANAGED_ROOT");
}

TEST_F(Mutate, RefusalsComeFromTheStoreUnchanged) {
  write("a.md", "x");
  EXPECT_EQ(mutate(R"({"kind":"tag","at":)" + item("a.md") + R"(,"tag":"  ","remove":false})"), "error: INVALID_NAME");
  EXPECT_EQ(mutate(R"({"kind":"tag","at":)" + item("gone.md") + R"(,"tag":"t","remove":true})"),
            "error: No such file or directory (os error 2)");
  EXPECT_EQ(mutate(R"({"kind":"note","root":"managed","index":0,"text":"x"})"), "error: IDEA_CHANGED");
  EXPECT_EQ(mutate(R"({"kind":"trash","at":)" + item("") + "}"), "error: ROOT_OPERATION");
  EXPECT_EQ(call("mutate", R"({"op":{"kind":"Move"}})").body.substr(0, 60),
            "invalid args `op` for command `mutate`: unknown variant `Mov");
}

// A folder chain whose full path is longer than the system allows: the tree
// cannot list it, while everything else in the library still works.
void make_too_deep_folder(const fs::path& parent) {
  const fs::path start = fs::current_path();
  fs::current_path(parent);
  const std::string name(200, 'd');
  for (int depth = 0; depth < 22; ++depth) {
    ASSERT_EQ(::mkdir(name.c_str(), 0755), 0);
    ASSERT_EQ(::chdir(name.c_str()), 0);
  }
  fs::current_path(start);
}

void remove_too_deep_folder(const fs::path& parent) {
  const fs::path start = fs::current_path();
  fs::current_path(parent);
  const std::string name(200, 'd');
  int depth = 0;
  while (::chdir(name.c_str()) == 0) ++depth;
  for (; depth > 0; --depth) {
    ASSERT_EQ(::chdir(".."), 0);
    ASSERT_EQ(::rmdir(name.c_str()), 0);
  }
  fs::current_path(start);
}

TEST_F(Mutate, AChangeStaysWhenTheTreeThenFails) {
  make_too_deep_folder(library);
  EXPECT_EQ(mutate(R"({"kind":"note","root":"managed","text":"kept"})"), "error: File name too long (os error 36)");
  EXPECT_TRUE(testing::read_bytes(library / ".novel" / "manifest.json").contains("\"kept\""));
  remove_too_deep_folder(library);
}

TEST_F(Mutate, TrashPreviewPagesThroughTheFrame) {
  write("long.md", std::string(40000, 'a'));
  ASSERT_EQ(mutate(R"({"kind":"trash","at":)" + item("long.md") + "}"), "null");
  const auto page = [&](std::uint64_t offset) {
    return call("trash_preview", R"({"root":"managed","key":"long.md","offset":)" + std::to_string(offset) + "}");
  };
  EXPECT_EQ(page(0).body, R"({"text":")" + std::string(16384, 'a') + R"(","next":16384,"folder":false})");
  EXPECT_EQ(page(16384).body, R"({"text":")" + std::string(16384, 'a') + R"(","next":32768,"folder":false})");
  EXPECT_EQ(page(32768).body, R"({"text":")" + std::string(7232, 'a') + R"(","next":null,"folder":false})");
  EXPECT_EQ(page(40001), error_reply("INVALID_PATH"));
}

}  // namespace
}  // namespace penwick::ipc
