/*
 * Tests the mutate command and its neighbours through the command fixture. It checks that each
 * kind of change answers its selection, that store refusals come back as their error text, that a
 * change already saved stays when listing the tree fails, that a trash preview pages through a
 * large entry, and that every change of entries first settles a tidy killed midway. The fixture's
 * mutate helper turns a reply into either the compact selection JSON or "error: " plus the body,
 * so one string comparison covers both outcomes. Steps within a test run in order in one library,
 * and later steps rely on names that earlier ones created.
 */
#include <unistd.h>

#include "command_fixture.hpp"
#include "ipc/tidy_commands.hpp"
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
    // The op is wrapped as {"op":...}, the argument shape the mutate command takes.
    const Reply reply = call("mutate", R"({"op":)" + op + "}");
    if (reply.form != Reply::Form::json) return "error: " + reply.body;
    // Only the selection member of a JSON reply is rewritten compactly, so the comparison ignores
    // the rest of the reply and its spacing.
    auto outcome = json::parse_json(reply.body);
    EXPECT_TRUE(outcome.has_value());
    return json::write_json(*json::find_member(*outcome, "selection"), json::Style::compact).value();
  }

  // The content revision used for texts, here taken over the manifest file's bytes; purgeTrash
  // needs it to match the manifest as stored.
  std::string manifest_revision() const {
    return text::content_revision(testing::read_bytes(library / ".novel" / "manifest.json"));
  }
};

TEST_F(Mutate, EveryKindAnswersTheTreeAndItsSelection) {
  EXPECT_EQ(mutate(R"({"kind":"welcome","en":false})"), item("写给用户的一封信.md"));
  // The en flag picks the language of the new document's name: English first, then Chinese.
  EXPECT_EQ(mutate(R"({"kind":"newDocument","dir":)" + item("") + R"(,"en":true})"), item("Untitled.md"));
  EXPECT_EQ(mutate(R"({"kind":"newDocument","dir":)" + item("") + R"(,"en":false})"), item("无标题文稿.md"));
  EXPECT_EQ(mutate(R"({"kind":"newFolder","dir":)" + item("") + R"(,"name":"Book"})"), item("Book"));
  // The slash in the name "a/b" becomes a space, giving "a b.md" inside Book.
  EXPECT_EQ(mutate(R"({"kind":"copyDraft","dir":)" + item("Book") + R"(,"text":"第一章\n正文\n","name":"a/b"})"),
            item("Book/a b.md"));
  EXPECT_EQ(mutate(R"({"kind":"rename","at":)" + item("Untitled.md") + R"(,"name":"Opening"})"), item("Opening.md"));
  EXPECT_EQ(mutate(R"({"kind":"move","at":)" + item("Opening.md") + R"(,"to":)" + item("Book") + "}"),
            item("Book/Opening.md"));
  // Tag, note and trash answer a null selection; the restore below selects the entry at its old
  // place, Book/Opening.md.
  EXPECT_EQ(mutate(R"({"kind":"tag","at":)" + item("Book") + R"(,"tag":" draft ","remove":false})"), "null");
  EXPECT_EQ(mutate(R"({"kind":"note","root":"managed","text":"idea"})"), "null");
  EXPECT_EQ(mutate(R"({"kind":"trash","at":)" + item("Book/Opening.md") + "}"), "null");
  EXPECT_EQ(mutate(R"({"kind":"restore","root":"managed","key":"Opening.md"})"), item("Book/Opening.md"));

  // A split must name the manuscript's current revision; its single part becomes a folder named
  // after the manuscript with "-分章" appended.
  const std::string manuscript_revision = text::content_revision("第一章\n正文\n");
  EXPECT_EQ(mutate(R"({"kind":"split","at":)" + item("Book/a b.md") + R"(,"dir":)" + item("Book") +
                   R"(,"revision":")" + manuscript_revision +
                   R"(","parts":[{"from":0,"title":"第一章","volume":"","group":0}]})"),
            item("Book/a b-分章"));

  EXPECT_EQ(mutate(R"({"kind":"trash","at":)" + item("无标题文稿.md") + "}"), "null");
  // purgeTrash takes the revision of the manifest as it stands right after the trash.
  EXPECT_EQ(mutate(R"({"kind":"purgeTrash","root":"managed","keys":["无标题文稿.md"],"revision":")" +
                   manifest_revision() + R"("})"),
            "null");

  const std::string peer = mutate(R"({"kind":"newPeer","name":"Shelf"})");
  // A peer's selection is its root item with an empty rel; substr(9, 20) takes the 20 characters
  // after {"root":", which is the peer's id.
  ASSERT_TRUE(peer.ends_with(R"(","rel":""})")) << peer;
  const std::string peer_id = peer.substr(9, 20);
  // Renaming keeps the id, so the selection is unchanged.
  EXPECT_EQ(mutate(R"({"kind":"renamePeer","root":")" + peer_id + R"(","name":"Shelf 2"})"), peer);
  EXPECT_EQ(mutate(R"({"kind":"unmount","root":")" + peer_id + R"("})"), "null");
  EXPECT_EQ(mutate(R"({"kind":"unmount","root":"managed"})"), "error: MANAGED_ROOT");
}

TEST_F(Mutate, RefusalsComeFromTheStoreUnchanged) {
  write("a.md", "x");
  // A tag made only of spaces is refused as INVALID_NAME.
  EXPECT_EQ(mutate(R"({"kind":"tag","at":)" + item("a.md") + R"(,"tag":"  ","remove":false})"), "error: INVALID_NAME");
  // Removing a tag from a missing entry passes the OS error text through unchanged.
  EXPECT_EQ(mutate(R"({"kind":"tag","at":)" + item("gone.md") + R"(,"tag":"t","remove":true})"),
            "error: No such file or directory (os error 2)");
  // Editing idea 0 when the root holds no ideas is refused as IDEA_CHANGED.
  EXPECT_EQ(mutate(R"({"kind":"note","root":"managed","index":0,"text":"x"})"), "error: IDEA_CHANGED");
  // An empty rel is the root itself, which cannot be trashed.
  EXPECT_EQ(mutate(R"({"kind":"trash","at":)" + item("") + "}"), "error: ROOT_OPERATION");
  // Kinds are matched exactly, so "Move" is an unknown variant; only the first 60 characters of
  // the parse message are compared.
  EXPECT_EQ(call("mutate", R"({"op":{"kind":"Move"}})").body.substr(0, 60),
            "invalid args `op` for command `mutate`: unknown variant `Mov");
}

// A folder chain whose full path is longer than the system allows: the tree
// cannot list it, while everything else in the library still works.
void make_too_deep_folder(const fs::path& parent) {
  // The chain is built by entering each new level in turn. Each mkdir therefore takes a short
  // relative name, while 22 levels of 200-character names add up to a path of 22 × 201 = 4,422
  // bytes.
  const fs::path start = fs::current_path();
  fs::current_path(parent);
  const std::string name(200, 'd');
  for (int depth = 0; depth < 22; ++depth) {
    ASSERT_EQ(::mkdir(name.c_str(), 0755), 0);
    ASSERT_EQ(::chdir(name.c_str()), 0);
  }
  // Restores the working directory, which the whole test process shares.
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
  // The note is saved first; the reply then fails while listing the tree and carries the OS error
  // for a name that is too long.
  EXPECT_EQ(mutate(R"({"kind":"note","root":"managed","text":"kept"})"), "error: File name too long (os error 36)");
  // The change stays in the manifest even though the command answered an error.
  EXPECT_TRUE(testing::read_bytes(library / ".novel" / "manifest.json").contains("\"kept\""));
  remove_too_deep_folder(library);
}

TEST_F(Mutate, TrashPreviewPagesThroughTheFrame) {
  write("long.md", std::string(40000, 'a'));
  ASSERT_EQ(mutate(R"({"kind":"trash","at":)" + item("long.md") + "}"), "null");
  const auto page = [&](std::uint64_t offset) {
    return call("trash_preview", R"({"root":"managed","key":"long.md","offset":)" + std::to_string(offset) + "}");
  };
  // Pages are 16,384 bytes, and next is the offset of the following page (0, 16384, 32768); the
  // last page holds 40000 − 32768 = 7232 bytes, and its next is null.
  EXPECT_EQ(page(0).body, R"({"text":")" + std::string(16384, 'a') + R"(","next":16384,"folder":false})");
  EXPECT_EQ(page(16384).body, R"({"text":")" + std::string(16384, 'a') + R"(","next":32768,"folder":false})");
  EXPECT_EQ(page(32768).body, R"({"text":")" + std::string(7232, 'a') + R"(","next":null,"folder":false})");
  // An offset past the end of the 40,000 bytes is refused as INVALID_PATH.
  EXPECT_EQ(page(40001), error_reply("INVALID_PATH"));
}

// A tidy of "Book" is killed in another process once both chapters hold their
// new numbers; this process loaded its workspace before, so its load did not
// settle it. Every change of the root's entries settles it first, whatever
// entries it changes: both chapters hold their old numbers afterwards.
TEST_F(Mutate, EveryChangeOfEntriesFirstSettlesAKilledTidyOfItsRoot) {
  // The chapters hold the numbers 3 and 7. The plan replaces range [1,2) of each with 1 and 2, so
  // a tidy that applies its edits leaves "第1章" and "第2章".
  const std::string chapters[] = {"第3章\n", "第7章\n"};
  std::vector<model::Chapter> plan;
  for (int n = 0; n < 2; ++n) {
    const std::string rel = "Book/0" + std::to_string(n + 1) + ".md";
    write(rel, chapters[n]);
    // Each planned chapter names its item, the revision of its old text, and its edits.
    plan.push_back({{"managed", rel}, text::content_revision(chapters[n]), {{1, 2, std::to_string(n + 1)}}});
  }
  // Entries that the cases below create, rename, move, trash or restore, all outside Book.
  for (const char* rel : {"Other.md", "Across.md", "Trashed.md", "Shelf/Kept.md"}) write(rel, "x");
  write("Manuscript.md", "第一章\n正文\n");
  write("Notes/a.md", "第9章\n");
  const std::string peer = mutate(R"({"kind":"newPeer","name":"Peer"})");
  const std::string peer_id = peer.substr(9, 20);
  // A separate plan for Notes, so the tidy_folder case tidies a folder other than Book.
  const std::string notes_plan = R"({"folder":)" + item("Notes") + R"(,"chapters":[{"at":)" + item("Notes/a.md") +
                                 R"(,"revision":")" + text::content_revision("第9章\n") +
                                 R"(","edits":[{"from":1,"to":2,"text":"1"}]}]})";
  const auto op = [](const std::string& change) { return R"({"op":)" + change + "}"; };

  struct Case {
    std::string command;
    std::string arguments;
    std::string answer;  // the selection of a change, else the answer
  };
  // Cases run in order and depend on one another: the move of Renamed.md needs the rename before
  // it, and the restore needs the trash.
  const Case cases[] = {
      {"mutate", op(R"({"kind":"newDocument","dir":)" + item("") + R"(,"en":true})"), item("Untitled.md")},
      {"mutate", op(R"({"kind":"newFolder","dir":)" + item("") + R"(,"name":"Folder"})"), item("Folder")},
      {"mutate", op(R"({"kind":"copyDraft","dir":)" + item("") + R"(,"text":"t","name":"Draft"})"), item("Draft.md")},
      {"mutate", op(R"({"kind":"welcome","en":false})"), item("写给用户的一封信.md")},
      {"mutate", op(R"({"kind":"rename","at":)" + item("Other.md") + R"(,"name":"Renamed"})"), item("Renamed.md")},
      {"mutate", op(R"({"kind":"move","at":)" + item("Renamed.md") + R"(,"to":)" + item("Shelf") + "}"),
       item("Shelf/Renamed.md")},
      {"mutate", op(R"({"kind":"move","at":)" + item("Across.md") + R"(,"to":)" + peer + "}"),
       item(peer_id, "Across.md")},
      {"mutate", op(R"({"kind":"trash","at":)" + item("Trashed.md") + "}"), "null"},
      {"mutate", op(R"({"kind":"restore","root":"managed","key":"Trashed.md"})"), item("Trashed.md")},
      {"mutate",
       op(R"({"kind":"split","at":)" + item("Manuscript.md") + R"(,"dir":)" + item("") + R"(,"revision":")" +
          text::content_revision("第一章\n正文\n") + R"(","parts":[{"from":0,"title":"第一章","volume":"","group":0}]})"),
       item("Manuscript-分章")},
      {"tidy_folder", notes_plan, "null"},
  };
  const fs::path pending = library / ".novel/renumber-history/pending.json";
  // Before every case the Book tidy is run again and killed, so each case meets a pending tidy.
  for (const Case& change : cases) {
    SCOPED_TRACE(change.arguments);
    // The tidy's last step is the removal of its pending record.
    testing::InjectedCrash killed(platform::Operation::remove, 1);
    killed([&] { (void)tidy_folder(writer, {"managed", "Book"}, plan); });
    ASSERT_TRUE(killed.fired());
    // 02.md reads "第2章", so the killed tidy had applied its edits.
    ASSERT_EQ(testing::read_bytes(library / "Book/02.md"), "第2章\n");

    const Reply reply = call(change.command, change.arguments);
    const std::string selection = member(reply, "selection");
    // An error compares as "error: " plus its body; when the reply has no selection member, its
    // whole body is compared, as with tidy_folder's "null".
    EXPECT_EQ(reply.form != Reply::Form::json ? "error: " + reply.body : selection.empty() ? reply.body : selection,
              change.answer);
    // After any change the pending record is gone and both chapters are back at 3 and 7, so the
    // change undid the killed tidy before doing its own work.
    EXPECT_FALSE(fs::exists(pending));
    EXPECT_EQ(testing::read_bytes(library / "Book/01.md"), chapters[0]);
    EXPECT_EQ(testing::read_bytes(library / "Book/02.md"), chapters[1]);
  }
}

}  // namespace
}  // namespace penwick::ipc
