/*
 * Tests the materials command, which answers a root's manifest view: its ideas (notes), tags,
 * trash with its metadata, and a revision equal to the b3sum of the manifest file. The fixture
 * loads a workspace before each test and wraps two calls: materials, which names a root, and
 * mutate, which sets the library up and asserts that each step got a JSON reply. Tests cover a
 * mounted folder with no manifest, what the answer leaves out, interrupted purges that are
 * finished or left alone, and refusals that pass through unchanged. Several tests check that
 * answering leaves manifest.json byte for byte as it was.
 */
#include "command_fixture.hpp"
#include "model/manifest.hpp"

namespace penwick::ipc {
namespace {

class Materials : public CommandFixture {
 protected:
  void SetUp() override { load(); }

  fs::path manifest_file() const { return library / ".novel" / "manifest.json"; }

  // Defaults to the managed root; any other value is passed as a root id, such as the one a mount
  // hands back.
  Reply materials(std::string_view root = "managed") {
    return call("materials", R"({"root":")" + std::string(root) + R"("})");
  }

  // A refused setup step is reported at the step itself, with the op in the message, instead of
  // surfacing later as an unrelated mismatch.
  void mutate(const std::string& op) {
    ASSERT_EQ(call("mutate", R"({"op":)" + op + "}").form, Reply::Form::json) << op;
  }
};

TEST_F(Materials, AFolderWithoutAManifestAnswersTheEmptyManifestWithoutARevision) {
  const fs::path shelf = folder / "Shelf";
  fs::create_directory(shelf);
  dialogs.answer_next({shelf});
  // The selection is an item that starts with {"root":" (9 characters), so substr(9, 20) takes the
  // 20 characters that follow: the id of the newly mounted root.
  const std::string id = member(call("pick_folder", R"({"action":"mount","en":false})"), "selection").substr(9, 20);

  // With no .novel/manifest.json the answer is an empty version-1 manifest whose revision is null,
  // since there is no file to hash.
  EXPECT_EQ(materials(id), json_reply(R"({"version":1,"order":{},"trash":{},"notes":[],"tags":{},"revision":null})"));
  // Reading the materials must not create the manifest folder as a side effect.
  EXPECT_FALSE(fs::exists(shelf / ".novel"));
}

TEST_F(Materials, TheAnswerLeavesOutTypesettingAndTheTagsOfEntriesThatAreGone) {
  write("Kept.md", "k");
  write("Gone.md", "g");
  mutate(R"({"kind":"newDocument","dir":)" + item("") + R"(,"en":true})");
  mutate(R"({"kind":"newDocument","dir":)" + item("") + R"(,"en":true})");
  // Untitled.md comes from the first new document; tagging all three puts tags on an entry that
  // will be trashed and on one that will vanish from disk.
  for (const std::string_view rel : {"Kept.md", "Gone.md", "Untitled.md"}) {
    mutate(R"({"kind":"tag","at":)" + item(rel) + R"(,"tag":"draft","remove":false})");
  }
  mutate(R"({"kind":"trash","at":)" + item("Untitled.md") + "}");
  mutate(R"({"kind":"note","root":"managed","text":"一个想法"})");
  // Removed behind the store's back, so the manifest still holds its tag, as the next assertion
  // checks.
  fs::remove(library / "Gone.md");
  const std::string stored = testing::read_bytes(manifest_file());
  // Precondition: the stored file carries typography and Gone.md's tag, so their absence below
  // comes from the answer's filtering and not from the store.
  ASSERT_TRUE(stored.contains("\"typography\"") && stored.contains("\"Gone.md\""));

  const Reply answer = materials();
  ASSERT_EQ(answer.form, Reply::Form::json) << answer.body;
  EXPECT_FALSE(answer.body.contains("typography")) << answer.body;
  // Only Kept.md keeps its tags: Gone.md no longer exists, and Untitled.md's tags moved into its
  // trash metadata.
  EXPECT_EQ(member(answer, "tags"), R"({"Kept.md":["draft"]})");
  EXPECT_EQ(member(answer, "trash"), R"({"Untitled.md":"Untitled.md"})");
  // A trashed file's own tags sit under the key "" in its trash metadata.
  EXPECT_EQ(member(answer, "trashMetadata"), R"({"Untitled.md":{"tags":{"":["draft"]},"order":{},"position":null}})");
  EXPECT_EQ(member(answer, "notes"), R"(["一个想法"])");
  // The revision is the b3sum of the manifest file as stored, quoted as a JSON string.
  EXPECT_EQ(member(answer, "revision"), '"' + testing::b3sum_of(manifest_file()) + '"');
  // Answering does not rewrite the file, so a second call gives the same reply.
  EXPECT_EQ(testing::read_bytes(manifest_file()), stored);
  EXPECT_EQ(materials(), answer);
}

// A purge killed after it staged its entries: the view finishes it first,
// writing no manifest, so that every entry it lists can be previewed, and a
// purge with the revision it answered still works.
TEST_F(Materials, AnInterruptedPurgeIsFinishedFirstWithoutWritingTheManifest) {
  write("A.md", "a");
  write("B.md", "b");
  write("K.md", "k");
  for (const std::string_view rel : {"A.md", "B.md", "K.md"}) {
    mutate(R"({"kind":"trash","at":)" + item(rel) + "}");
  }
  // The purge of A.md saved its manifest and stopped before deleting; the
  // purge of K.md stopped before saving, so K.md is still listed.
  auto manifest = model::read_manifest(testing::read_bytes(manifest_file()));
  ASSERT_TRUE(manifest.has_value());
  // Erasing A.md from the trash and its metadata mimics a purge that saved its manifest, while
  // K.md stays listed, mimicking one that stopped before saving.
  manifest->trash.erase("A.md");
  manifest->trash_metadata.erase("A.md");
  testing::write_bytes(manifest_file(), model::write_manifest(*manifest, json::Style::pretty).value() + "\n");
  const fs::path trash = library / ".novel" / "trash";
  // Each staging folder holds a .penwick-purge.json that maps its key, with the entry moved out of
  // the trash into it: the state a purge leaves once it has staged.
  for (const auto& [staging, key] : {std::pair{".purge-Ab12Cd", "A.md"}, std::pair{".purge-Kk12Cd", "K.md"}}) {
    fs::create_directory(trash / staging);
    testing::write_bytes(trash / staging / ".penwick-purge.json", R"({")" + std::string(key) + R"(":")" + key + "\"}");
    fs::rename(trash / key, trash / staging / key);
  }
  // The snapshot is taken after the simulated crash, to show that finishing the purges writes no
  // manifest.
  const std::string manifest_bytes = testing::read_bytes(manifest_file());

  const Reply answer = materials();
  // A.md is gone because the manifest no longer lists it, so its purge is completed; K.md is back
  // because the manifest still lists it.
  EXPECT_EQ(member(answer, "trash"), R"({"B.md":"B.md","K.md":"K.md"})");
  EXPECT_EQ(member(answer, "revision"), '"' + testing::b3sum_of(manifest_file()) + '"');
  // Both staging folders are gone, and only real entries remain in the trash.
  EXPECT_EQ(testing::folder_names(trash), (std::vector<std::string>{"B.md", "K.md"}));
  EXPECT_EQ(testing::read_bytes(manifest_file()), manifest_bytes);
  // K.md was moved back out of staging, so its preview reads its content "k".
  EXPECT_EQ(member(call("trash_preview", R"({"root":"managed","key":"K.md","offset":0})"), "text"), R"("k")");

  // A purge carrying the revision from the answer is accepted, which depends on the manifest being
  // unchanged by the finishing of the interrupted purges.
  mutate(R"({"kind":"purgeTrash","root":"managed","keys":["B.md"],"revision":)" + member(answer, "revision") + "}");
  EXPECT_EQ(testing::folder_names(trash), std::vector<std::string>{"K.md"});
}

// A purge that cannot be finished now (its entry cannot go back, since the
// trash folder holds that name again) does not take the ideas and tags views
// with it: the answer comes from the disk as it is.
TEST_F(Materials, APurgeThatCannotBeFinishedLeavesTheAnswerToTheDisk) {
  write("B.md", "b");
  mutate(R"({"kind":"trash","at":)" + item("B.md") + "}");
  mutate(R"({"kind":"note","root":"managed","text":"an idea"})");
  const fs::path trash = library / ".novel" / "trash";
  // The staged B.md collides with the B.md still in the trash, so the staged entry has no name to
  // return to.
  fs::create_directory(trash / ".purge-Bb12Cd");
  testing::write_bytes(trash / ".purge-Bb12Cd/.penwick-purge.json", R"({"B.md":"B.md"})");
  testing::write_bytes(trash / ".purge-Bb12Cd/B.md", "staged");

  // The answer still comes back, with trash and notes read from the manifest as it is.
  const Reply answer = materials();
  EXPECT_EQ(member(answer, "trash"), R"({"B.md":"B.md"})");
  EXPECT_EQ(member(answer, "notes"), R"(["an idea"])");
  // Neither copy is touched: the trash keeps "b" and the staging folder keeps "staged".
  EXPECT_EQ(testing::read_bytes(trash / "B.md"), "b");
  EXPECT_EQ(testing::read_bytes(trash / ".purge-Bb12Cd/B.md"), "staged");
}

TEST_F(Materials, RefusalsComeUnchanged) {
  // An id that names no root.
  EXPECT_EQ(materials("nowhere"), error_reply("UNKNOWN_ROOT"));
  // A missing root key is refused by argument parsing, whose message names both the command and
  // the key.
  EXPECT_EQ(call("materials", "{}"),
            error_reply("invalid args `root` for command `materials`: command materials missing required key root"));
  // A manifest claiming version 2 is refused instead of being read as version 1.
  testing::write_bytes(manifest_file(), "{\"version\":2}\n");
  EXPECT_EQ(materials(), error_reply("MANIFEST_VERSION"));
}

}  // namespace
}  // namespace penwick::ipc
