#include "ipc/tidy_commands.hpp"

#include <map>
#include <string>
#include <vector>
#include <stdexcept>

#include "files/files.hpp"
#include "support/test_support.hpp"
#include "text/revision.hpp"

namespace penwick::ipc {
namespace {

using testing::FailsWith;
using testing::Succeeds;

class TidyCommands : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  fs::path library = folder / "Documents/Penwick/文稿箱";
  Writer writer{{folder / "app", library}};

  void write_document(std::string_view rel, std::string_view bytes) const {
    const fs::path path = library / fs::path(std::u8string(rel.begin(), rel.end()));
    fs::create_directories(path.parent_path());
    testing::write_bytes(path, bytes);
  }

  // Relative path -> bytes of every file below the library folder, hidden
  // ones included; "/" for a folder.
  [[nodiscard]] std::map<std::string, std::string> library_files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(library)) {
      files[entry.path().lexically_relative(library).string()] =
          entry.is_directory() ? "/" : testing::read_bytes(entry.path());
    }
    return files;
  }
};

TEST_F(TidyCommands, ReadAnswersTheRevisionThenTheBytesAsStored) {
  const std::string documents[] = {"", "\xEF\xBB\xBF第1章\r\n正文\r旧行\n"};
  for (const std::string& bytes : documents) {
    SCOPED_TRACE(bytes);
    write_document("Book/ch.md", bytes);
    auto answer = tidy_read(writer, {"managed", "Book/ch.md"});
    ASSERT_THAT(answer, Succeeds());
    EXPECT_EQ(*answer, text::content_revision(bytes) + bytes);
    EXPECT_EQ(answer->size(), 64 + bytes.size());
  }
  // A tidy read is no read for saving: the ring of recent documents stays empty.
  auto recent = writer.recent.lock();
  ASSERT_THAT(recent, Succeeds());
  EXPECT_TRUE((*recent)->empty());
}

TEST_F(TidyCommands, ReadRefusesWhatIsNoUtf8Document) {
  write_document("Book/latin.md", "caf\xE9\n");
  write_document("Book/ch.md", "第1章\n");
  struct Case {
    std::string rel;
    std::string error;
  };
  const Case cases[] = {
      {"Book", std::string(files::not_plain_file)},
      {"Book/latin.md", std::string(files::not_utf8)},
      {"Book/../../outside.md", "INVALID_PATH"},
  };
  for (const Case& refusal : cases) {
    SCOPED_TRACE(refusal.rel);
    EXPECT_THAT(tidy_read(writer, {"managed", refusal.rel}), FailsWith(refusal.error));
  }
  EXPECT_THAT(tidy_read(writer, {"nowhere", "Book/ch.md"}), FailsWith("UNKNOWN_ROOT"));
}

TEST_F(TidyCommands, FolderAppliesThePlanUnderTheWorkspaceLock) {
  write_document("Book/ch.md", "第9章\n");
  auto read = tidy_read(writer, {"managed", "Book/ch.md"});
  ASSERT_THAT(read, Succeeds());
  const model::Chapter chapter{{"managed", "Book/ch.md"}, read->substr(0, 64), {{1, 2, "1"}}};

  ASSERT_THAT(tidy_folder(writer, {"managed", "Book"}, {chapter}), Succeeds());
  EXPECT_EQ(testing::read_bytes(library / "Book/ch.md"), "第1章\n");
  // The revision read before the tidy is stale now.
  EXPECT_THAT(tidy_folder(writer, {"managed", "Book"}, {chapter}), FailsWith(files::conflict));

  auto poison = [](library::Workspace&) -> std::expected<void, std::string> { throw std::runtime_error("failed"); };
  EXPECT_THROW((void)with_workspace(writer, poison), std::runtime_error);
  EXPECT_THAT(tidy_folder(writer, {"managed", "Book"}, {}), FailsWith("poisoned lock: another task failed inside"));
}

TEST_F(TidyCommands, AnEmptyPlanOnAFolderWithoutDocumentsWritesNothing) {
  fs::create_directories(library / "Empty/Sub");
  // The first command loads the workspace, which writes its own files.
  ASSERT_THAT(resolve_command_item(writer, {"managed", "Empty"}), Succeeds());
  const auto before = library_files();

  ASSERT_THAT(tidy_folder(writer, {"managed", "Empty"}, {}), Succeeds());
  EXPECT_EQ(library_files(), before);
}

// Every process settles, once it has loaded the workspace, a tidy that
// another process left half done when it was killed.
TEST_F(TidyCommands, LoadingTheWorkspaceSettlesAKilledTidy) {
  const std::string old_bytes[] = {"第3章\n", "第5章\n"};
  std::vector<model::Chapter> plan;
  for (std::size_t n = 0; n < 2; ++n) {
    const std::string rel = "Book/" + std::to_string(n) + ".md";
    write_document(rel, old_bytes[n]);
    auto read = tidy_read(writer, {"managed", rel});
    ASSERT_THAT(read, Succeeds());
    plan.push_back({{"managed", rel}, read->substr(0, 64), {{1, 2, std::to_string(n + 1)}}});
  }
  // Renames: two backups, the batch's two lists, the pending record, the
  // first document; the kill comes before the second document's.
  testing::InjectedCrash killed(platform::Operation::rename, 7);
  killed([&] { (void)tidy_folder(writer, {"managed", "Book"}, plan); });
  ASSERT_TRUE(killed.fired());
  ASSERT_EQ(testing::read_bytes(library / "Book/0.md"), "第1章\n");

  Writer next_process{{folder / "app", library}};
  for (std::size_t n = 0; n < 2; ++n) {
    auto read = tidy_read(next_process, {"managed", "Book/" + std::to_string(n) + ".md"});
    ASSERT_THAT(read, Succeeds());
    EXPECT_EQ(read->substr(64), old_bytes[n]);
  }
  ASSERT_THAT(tidy_folder(next_process, {"managed", "Book"}, plan), Succeeds());
  EXPECT_EQ(testing::read_bytes(library / "Book/1.md"), "第2章\n");
}

}  // namespace
}  // namespace penwick::ipc
