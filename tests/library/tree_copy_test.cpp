/*
 * Tests copy_tree and rename_no_clobber by snapshotting whole folders and comparing the snapshots.
 * The TreeCopy fixture builds a source tree with hidden folders, an empty folder, a file with an
 * embedded null byte, a large file, a non-UTF-8 name and a read-only file. Its tests check four
 * things: byte-for-byte copies, refusal of links and special files, system error texts, and
 * injected failures that must leave only an intact part of the tree. RenameNoClobber checks that
 * any existing target name, links included, is refused and that nothing moves.
 */
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <map>

#include "files/files.hpp"
#include "library/names.hpp"
#include "platform/folders.hpp"
#include "support/test_support.hpp"

namespace penwick::library {
namespace {

using platform::Operation;
using testing::FailsWith;
using testing::ScopedFailure;
using testing::Succeeds;

// Relative path -> bytes for files, "<folder>" for folders, "<link>" for links,
// "<other>" for anything else; with each file's permission bits.
using Snapshot = std::map<std::string, std::string>;

// Classifies each entry by symlink_status, so links are recorded as "<link>" rather than followed
// or descended into. Keys are relative to root, so two trees compare equal only when their layouts
// match.
Snapshot snapshot(const fs::path& root) {
  Snapshot entries;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = it->path().lexically_relative(root).string();
    const fs::file_status status = it->symlink_status();
    if (fs::is_symlink(status)) {
      entries[rel] = "<link>";
    } else if (fs::is_directory(status)) {
      entries[rel] = "<folder>";
    } else if (fs::is_regular_file(status)) {
      // Mode bits are part of the value, so a copy that lost them would differ. locked.md, with
      // only owner_read, records mode 256 (octal 0400).
      const auto mode = static_cast<int>(status.permissions());
      entries[rel] = testing::read_bytes(it->path()) + "|mode " + std::to_string(mode);
    } else {
      entries[rel] = "<other>";
    }
  }
  return entries;
}

// Every entry of `part` is in `whole` with the same content.
bool is_part_of(const Snapshot& part, const Snapshot& whole) {
  // Extra entries in whole are allowed, and an empty part always passes. This checks that whatever
  // a failed copy left is correct, not that it is complete.
  return std::ranges::all_of(part, [&](const auto& entry) {
    auto found = whole.find(entry.first);
    return found != whole.end() && found->second == entry.second;
  });
}

class TreeCopy : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  fs::path source = folder / "source";
  fs::path destination = folder / "staging";

  void SetUp() override {
    fs::create_directories(source / ".novel/trash");
    fs::create_directories(source / "卷一/empty");
    // The explicit length keeps the null byte and the bytes after it. Built from the literal
    // alone, the string would stop at the null.
    testing::write_bytes(source / "a.md", std::string("\xEF\xBB\xBF第一章\r\n\0end", 17));
    testing::write_bytes(source / ".novel/manifest.json", "{}");
    testing::write_bytes(source / "卷一/b.txt", std::string(100'000, 'b'));
    testing::write_bytes(source / fs::path(std::string("bad\xFF.md")), "not shown, still kept");
    testing::write_bytes(source / "locked.md", "read only");
    // Made read-only after writing. Because snapshots compare modes, the copy must carry these
    // bits over.
    fs::permissions(source / "locked.md", fs::perms::owner_read);
  }
};

TEST_F(TreeCopy, CopiesATreeByteForByteWithHiddenAndNonUtf8Names) {
  const Snapshot before = snapshot(source);
  ASSERT_THAT(copy_tree(source, destination), Succeeds());
  EXPECT_EQ(snapshot(destination), before);
  EXPECT_EQ(snapshot(source), before);

  ASSERT_THAT(copy_tree(source / "a.md", folder / "single.md"), Succeeds());
  EXPECT_EQ(testing::read_bytes(folder / "single.md"), testing::read_bytes(source / "a.md"));
}

// The link or special file stops the copy; what was listed before it stays.
TEST_F(TreeCopy, RefusesLinksAndSpecialFilesInsideAfterCopyingWhatCameFirst) {
  // Each maker creates at the given path one entry that copy_tree must refuse. The fifo is
  // reported with the same unsupported_link error as the links.
  const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> specials = {
      {"link to a file", [&](const fs::path& at) { fs::create_symlink(source / "a.md", at); }},
      {"link to a folder", [&](const fs::path& at) { fs::create_directory_symlink(source / "卷一", at); }},
      {"dangling link", [&](const fs::path& at) { fs::create_symlink(folder / "nowhere", at); }},
      {"fifo", [&](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }},
  };
  for (const auto& [label, make] : specials) {
    SCOPED_TRACE(label);
    const fs::path special = source / "卷一/special.md";
    make(special);
    const Snapshot before = snapshot(source);

    EXPECT_THAT(copy_tree(source, destination), FailsWith(unsupported_link));
    EXPECT_EQ(snapshot(source), before);
    const Snapshot copied = snapshot(destination);
    EXPECT_TRUE(is_part_of(copied, before));
    auto listing = platform::list_folder(source / "卷一");
    ASSERT_THAT(listing, Succeeds());
    // Entries that list_folder gives before special.md must already be copied. Later ones are not
    // checked, since the copy stops at the special entry.
    for (const platform::FolderEntry& entry : *listing) {
      if (entry.name == "special.md") break;
      EXPECT_TRUE(copied.contains("卷一/" + entry.name)) << entry.name;
    }
    EXPECT_FALSE(copied.contains("卷一/special.md"));

    // A special entry given directly as the source fails too. symlink_status makes sure not even a
    // link was left at the target.
    EXPECT_THAT(copy_tree(special, folder / "alone.md"), FailsWith(unsupported_link));
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "alone.md")));
    fs::remove_all(destination);
    fs::remove(special);
  }
}

TEST_F(TreeCopy, ReportsSystemFailuresAsTheirText) {
  // The text carries the errno: a missing source gives 2, an existing destination gives 17, and a
  // missing parent gives 2 again.
  EXPECT_THAT(copy_tree(folder / "missing", destination), FailsWith("No such file or directory (os error 2)"));
  fs::create_directory(destination);
  EXPECT_THAT(copy_tree(source, destination), FailsWith("File exists (os error 17)"));
  EXPECT_THAT(copy_tree(source, folder / "no/parent"), FailsWith("No such file or directory (os error 2)"));
}

// Each read of this kernel file gives a new value: the source "changes"
// between the copy and the check.
TEST_F(TreeCopy, ASourceThatChangesDuringTheCopyIsAConflict) {
  const fs::path changing = "/proc/sys/kernel/random/uuid";
  if (!fs::exists(changing)) GTEST_SKIP() << "no " << changing;
  EXPECT_THAT(copy_tree(changing, folder / "copy"), FailsWith(files::conflict));
}

TEST_F(TreeCopy, AnInjectedFailureEndsTheCopyAndKeepsWhatWasCopiedIntact) {
  const Snapshot before = snapshot(source);
  // Each pair names an operation and the call at which it fails with ENOSPC. For example, (copy,
  // 3) lets two copies through first.
  const std::pair<Operation, int> failures[] = {
      {Operation::copy, 1}, {Operation::copy, 3}, {Operation::create_folder, 2}, {Operation::read, 2}};
  for (const auto& [operation, nth_call] : failures) {
    // Packs both values into one label; operation value 2 with call 3 traces as 203.
    SCOPED_TRACE(static_cast<int>(operation) * 100 + nth_call);
    {
      ScopedFailure failure(operation, nth_call, ENOSPC);
      EXPECT_THAT(copy_tree(source, destination), FailsWith("No space left on device (os error 28)"));
    }
    const Snapshot copied = snapshot(destination);
    EXPECT_TRUE(is_part_of(copied, before));
    // Fewer entries than the source shows the copy really stopped early.
    EXPECT_LT(copied.size(), before.size());
    EXPECT_EQ(snapshot(source), before);
    fs::remove_all(destination);
  }
}

class RenameNoClobber : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  void SetUp() override {
    fs::create_directories(folder / "moving/inside");
    testing::write_bytes(folder / "moving/inside/a.md", "a");
    fs::create_directory(folder / "taken");
    testing::write_bytes(folder / "taken/b.md", "b");
    testing::write_bytes(folder / "file.md", "file");
  }
};

TEST_F(RenameNoClobber, RefusesAnyExistingTargetAndMovesNothing) {
  // A link counts as a taken name even when it points nowhere. The snapshot records links without
  // following them.
  fs::create_directory_symlink(folder / "taken", folder / "link-to-folder");
  fs::create_symlink(folder / "nowhere", folder / "dangling");
  const Snapshot before = snapshot(folder.path());
  for (std::string_view target : {"taken", "file.md", "link-to-folder", "dangling"}) {
    SCOPED_TRACE(target);
    EXPECT_THAT(rename_no_clobber(folder / "moving", folder / target), FailsWith(name_exists));
    EXPECT_THAT(rename_no_clobber(folder / "file.md", folder / target), FailsWith(name_exists));
    EXPECT_EQ(snapshot(folder.path()), before);
  }
}

TEST_F(RenameNoClobber, MovesToAFreeNameOrReportsTheSystemFailure) {
  EXPECT_THAT(rename_no_clobber(folder / "moving", folder / "taken/moved"), Succeeds());
  EXPECT_EQ(testing::read_bytes(folder / "taken/moved/inside/a.md"), "a");
  EXPECT_FALSE(fs::exists(folder / "moving"));
  EXPECT_THAT(rename_no_clobber(folder / "gone", folder / "new"), FailsWith("No such file or directory (os error 2)"));

  const Snapshot before = snapshot(folder.path());
  // Only the first rename fails. Its EXDEV must come back as text, with nothing on disk changed.
  ScopedFailure failure(Operation::rename, 1, EXDEV);
  EXPECT_THAT(rename_no_clobber(folder / "file.md", folder / "new.md"),
              FailsWith("Invalid cross-device link (os error 18)"));
  EXPECT_EQ(snapshot(folder.path()), before);
}

}  // namespace
}  // namespace penwick::library
