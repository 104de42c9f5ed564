/*
 * Exercises the folder helpers on real temporary folders: listing entries with their kinds,
 * telling whether names match by exact bytes, creating one or many levels, renaming without
 * replacing, removing trees and files, copying regular files and resolving canonical paths. Each
 * test builds its entries with std::filesystem or POSIX calls, runs one helper and checks the
 * outcome on disk. Errors are compared as the system's message followed by "(os error N)" with the
 * errno number. ScopedFailure makes a named operation fail with a chosen errno while it is in
 * scope, which reaches error paths a healthy disk never takes.
 */
#include "platform/folders.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "support/test_support.hpp"

namespace penwick::platform {
namespace {

using testing::FailsWith;
using testing::ScopedFailure;
using testing::Succeeds;

// Builds the path straight from the given bytes, so a name that is not valid UTF-8, such as one
// holding byte 0xFF, reaches the file system unchanged.
fs::path raw_name(std::string_view bytes) { return fs::path(std::string(bytes)); }

// Turns entries into name and kind pairs and sorts them, so the comparison holds whatever order
// list_folder returns the entries in.
std::vector<std::pair<std::string, EntryKind>> sorted(const std::vector<FolderEntry>& entries) {
  std::vector<std::pair<std::string, EntryKind>> pairs;
  for (const FolderEntry& entry : entries) pairs.emplace_back(entry.name, entry.kind);
  std::ranges::sort(pairs);
  return pairs;
}

TEST(Folders, ListingGivesRawNamesAndKindsWithoutFollowingLinks) {
  testing::TempFolder folder;
  testing::write_bytes(folder / "a.md", "x");
  testing::write_bytes(folder / ".hidden", "x");
  // A name with a byte that is not valid UTF-8 must come back from the listing with exactly the
  // same bytes.
  testing::write_bytes(folder.path() / raw_name("bad\xFF.md"), "x");
  fs::create_directory(folder / "sub");
  // Both links, one to a folder and one to nothing, must be reported as links rather than as a
  // folder or as missing, which shows the listing never follows them.
  fs::create_symlink(folder / "sub", folder / "to-sub");
  fs::create_symlink(folder / "missing", folder / "dangling");
  // A FIFO is neither a regular file, a folder nor a link, so it is expected as EntryKind::other.
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0644), 0);

  auto entries = list_folder(folder.path());
  ASSERT_THAT(entries, Succeeds());
  // Kept in sorted order to match sorted(); ".hidden" being here shows that dot names are listed
  // too.
  const std::vector<std::pair<std::string, EntryKind>> expected = {
      {".hidden", EntryKind::regular}, {"a.md", EntryKind::regular},  {"bad\xFF.md", EntryKind::regular},
      {"dangling", EntryKind::link},   {"pipe", EntryKind::other},    {"sub", EntryKind::folder},
      {"to-sub", EntryKind::link}};
  EXPECT_EQ(sorted(*entries), expected);

  EXPECT_THAT(list_folder(folder / "a.md"), FailsWith("Not a directory (os error 20)"));
  EXPECT_THAT(list_folder(folder / "missing"), FailsWith("No such file or directory (os error 2)"));
  // With reads failing by EIO, the listing reports that error instead of handing back a partial
  // list.
  ScopedFailure failure(Operation::read, 1, EIO);
  EXPECT_THAT(list_folder(folder.path()), FailsWith("Input/output error (os error 5)"));
}

// A folder in memory (tmpfs) matches names by their bytes; what cannot be
// opened as a folder cannot be told.
TEST(Folders, ExactNamesAreToldOnlyOfAFolderOfAKnownFileSystem) {
  const testing::TemporaryFoldersInMemory in_memory;
  testing::TempFolder folder;
  testing::write_bytes(folder / "a.md", "x");
  EXPECT_TRUE(finds_names_by_exact_bytes(folder.path()));
  // A file, a missing path and /proc all answer false; /proc is a folder, but not on a file system
  // the helper treats as known.
  EXPECT_FALSE(finds_names_by_exact_bytes(folder / "a.md"));
  EXPECT_FALSE(finds_names_by_exact_bytes(folder / "missing"));
  EXPECT_FALSE(finds_names_by_exact_bytes("/proc"));
}

TEST(Folders, CreateFolderMakesOneLevelAndCreateFoldersMakesParents) {
  testing::TempFolder folder;
  EXPECT_THAT(create_folder(folder / "one"), Succeeds());
  // create_folder makes exactly one level: an existing target gives EEXIST and a missing parent
  // gives ENOENT.
  EXPECT_THAT(create_folder(folder / "one"), FailsWith("File exists (os error 17)"));
  EXPECT_THAT(create_folder(folder / "no/parent"), FailsWith("No such file or directory (os error 2)"));

  EXPECT_THAT(create_folders(folder / "a/b/c"), Succeeds());
  EXPECT_TRUE(fs::is_directory(folder / "a/b/c"));
  // create_folders treats a path that already exists as a folder as success.
  EXPECT_THAT(create_folders(folder / "a/b"), Succeeds());
  fs::create_directory_symlink(folder / "a", folder / "link-a");
  // A link in the middle of the path is followed, so the new level lands under its target as
  // a/b/d.
  EXPECT_THAT(create_folders(folder / "link-a/b/d"), Succeeds());
  EXPECT_TRUE(fs::is_directory(folder / "a/b/d"));

  testing::write_bytes(folder / "file", "x");
  // An existing file is no folder: named as the whole path it gives EEXIST, and used as a parent
  // it gives ENOTDIR.
  EXPECT_THAT(create_folders(folder / "file"), FailsWith("File exists (os error 17)"));
  EXPECT_THAT(create_folders(folder / "file/below"), FailsWith("Not a directory (os error 20)"));

  ScopedFailure failure(Operation::create_folder, 3, ENOSPC);
  // The injected ENOSPC stops the second level, yet x stays, so create_folders leaves in place the
  // levels it had already made.
  EXPECT_THAT(create_folders(folder / "x/y"), FailsWith("No space left on device (os error 28)"));
  EXPECT_TRUE(fs::is_directory(folder / "x"));
  EXPECT_FALSE(fs::exists(folder / "x/y"));
}

TEST(Folders, RenameNeverReplacesAnythingNotEvenADanglingLink) {
  testing::TempFolder folder;
  testing::write_bytes(folder / "a.md", "a");
  testing::write_bytes(folder / "taken.md", "taken");
  fs::create_directory(folder / "empty");
  fs::create_symlink(folder / "missing", folder / "dangling");

  // A file, an empty folder and a dangling link all count as taken, so the check looks at the name
  // itself, not at whatever a link points to.
  EXPECT_EQ(rename_no_replace(folder / "a.md", folder / "taken.md"), Renamed::target_exists);
  EXPECT_EQ(rename_no_replace(folder / "a.md", folder / "empty"), Renamed::target_exists);
  EXPECT_EQ(rename_no_replace(folder / "a.md", folder / "dangling"), Renamed::target_exists);
  // Refused renames leave source, target and link exactly as they were.
  EXPECT_EQ(testing::read_bytes(folder / "a.md"), "a");
  EXPECT_EQ(testing::read_bytes(folder / "taken.md"), "taken");
  EXPECT_TRUE(fs::is_symlink(folder / "dangling"));

  EXPECT_EQ(rename_no_replace(folder / "a.md", folder / "empty/b.md"), Renamed::done);
  EXPECT_EQ(testing::read_bytes(folder / "empty/b.md"), "a");
  EXPECT_EQ(rename_no_replace(folder / "empty", folder / "full"), Renamed::done);
  EXPECT_TRUE(fs::exists(folder / "full/b.md"));
  // A missing source is an error result rather than a Renamed value.
  EXPECT_THAT(rename_no_replace(folder / "gone", folder / "new"), FailsWith("No such file or directory (os error 2)"));
}

// A refused RENAME_NOREPLACE (EINVAL) takes the fallback for real.
TEST(Folders, RenameFallbackStillRefusesTakenNames) {
  testing::TempFolder folder;
  testing::write_bytes(folder / "a.md", "a");
  testing::write_bytes(folder / "taken.md", "taken");
  fs::create_directory(folder / "sub");
  fs::create_directory(folder / "other");
  {
    // Failing the first rename with EINVAL, as a system without RENAME_NOREPLACE answers, sends
    // the call down its fallback; each case gets its own scope so the failure applies to that case
    // alone.
    ScopedFailure unsupported(Operation::rename, 1, EINVAL);
    EXPECT_EQ(rename_no_replace(folder / "a.md", folder / "taken.md"), Renamed::target_exists);
  }
  {
    ScopedFailure unsupported(Operation::rename, 1, EINVAL);
    // An empty folder is still refused as a target on the fallback path.
    EXPECT_EQ(rename_no_replace(folder / "sub", folder / "other"), Renamed::target_exists);
  }
  {
    ScopedFailure unsupported(Operation::rename, 1, EINVAL);
    EXPECT_EQ(rename_no_replace(folder / "a.md", folder / "b.md"), Renamed::done);
  }
  {
    ScopedFailure unsupported(Operation::rename, 1, EINVAL);
    EXPECT_EQ(rename_no_replace(folder / "sub", folder / "moved"), Renamed::done);
  }
  // Only the two allowed moves changed any name.
  EXPECT_EQ(testing::folder_names(folder.path()), (std::vector<std::string>{"b.md", "moved", "other", "taken.md"}));
  EXPECT_EQ(testing::read_bytes(folder / "b.md"), "a");
  EXPECT_EQ(testing::read_bytes(folder / "taken.md"), "taken");
}

TEST(Folders, RemoveTreeRemovesLinksButNeverWhatTheyPointTo) {
  testing::TempFolder outside;
  testing::write_bytes(outside / "keep.md", "keep");
  testing::TempFolder folder;
  fs::create_directories(folder / "tree/sub/deeper");
  testing::write_bytes(folder / "tree/sub/deeper/a.md", "a");
  testing::write_bytes(folder / "tree/.hidden", "h");
  fs::create_directory_symlink(outside.path(), folder / "tree/sub/link-out");
  ASSERT_EQ(::mkfifo((folder / "tree/pipe").c_str(), 0644), 0);

  // The link inside the tree is removed as a link, and keep.md in the folder it points to
  // survives, as checked below.
  EXPECT_THAT(remove_tree(folder / "tree"), Succeeds());
  EXPECT_FALSE(fs::exists(folder / "tree"));
  EXPECT_EQ(testing::read_bytes(outside / "keep.md"), "keep");

  testing::write_bytes(folder / "single.md", "x");
  EXPECT_THAT(remove_tree(folder / "single.md"), Succeeds());
  // Removing what is already gone is an error, not a quiet success.
  EXPECT_THAT(remove_tree(folder / "single.md"), FailsWith("No such file or directory (os error 2)"));
}

TEST(Folders, RemoveStopsAtAnInjectedFailure) {
  testing::TempFolder folder;
  fs::create_directories(folder / "tree/sub");
  testing::write_bytes(folder / "tree/sub/a.md", "a");
  testing::write_bytes(folder / "b.md", "b");
  {
    ScopedFailure failure(Operation::remove, 1, EBUSY);
    // With removal failing by EBUSY the tree removal stops and reports it, while remove_file on
    // b.md in the same scope still succeeds.
    EXPECT_THAT(remove_tree(folder / "tree"), FailsWith("Device or resource busy (os error 16)"));
    EXPECT_THAT(remove_file(folder / "b.md"), Succeeds());
  }
  EXPECT_EQ(testing::read_bytes(folder / "tree/sub/a.md"), "a");
  EXPECT_FALSE(fs::exists(folder / "b.md"));
  // remove_file refuses a folder with EISDIR instead of removing it.
  EXPECT_THAT(remove_file(folder / "tree"), FailsWith("Is a directory (os error 21)"));
}

TEST(Folders, CopyFileCopiesBytesAndPermissionsAndOpensNoLinkOrSpecialFile) {
  testing::TempFolder folder;
  // The explicit length keeps the leading NUL, where a plain C string would end; the long tail
  // makes the file large.
  const std::string bytes = std::string("\0\r\n第一章", 11) + std::string(200'000, 'x');
  testing::write_bytes(folder / "a.md", bytes);
  fs::permissions(folder / "a.md", fs::perms::owner_read | fs::perms::group_read);
  // The target is longer than the source, so an exact match afterwards shows the old tail is not
  // left behind.
  testing::write_bytes(folder / "old.md", "old contents that are longer");

  EXPECT_THAT(copy_regular_file(folder / "a.md", folder / "old.md"), Succeeds());
  EXPECT_EQ(testing::read_bytes(folder / "old.md"), bytes);
  EXPECT_EQ(fs::status(folder / "old.md").permissions(), fs::perms::owner_read | fs::perms::group_read);

  fs::create_symlink(folder / "a.md", folder / "link.md");
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0644), 0);
  // A link as source or as target is refused with ELOOP, the error a no-follow open gives on a
  // link.
  const std::string link_refused = "Too many levels of symbolic links (os error 40)";
  EXPECT_THAT(copy_regular_file(folder / "link.md", folder / "b.md"), FailsWith(link_refused));
  // The FIFO source is refused with EINVAL, and the test returning at all shows the call did not
  // block on it.
  EXPECT_THAT(copy_regular_file(folder / "pipe", folder / "b.md"), FailsWith("Invalid argument (os error 22)"));
  EXPECT_THAT(copy_regular_file(folder / "a.md", folder / "link.md"), FailsWith(link_refused));
  // After the refusals the source is unchanged and no b.md was created.
  EXPECT_EQ(testing::read_bytes(folder / "a.md"), bytes);
  EXPECT_FALSE(fs::exists(folder / "b.md"));

  ScopedFailure failure(Operation::copy, 1, ENOSPC);
  EXPECT_THAT(copy_regular_file(folder / "a.md", folder / "c.md"), FailsWith("No space left on device (os error 28)"));
}

TEST(Folders, CanonicalPathResolvesLinksAndDots) {
  testing::TempFolder folder;
  fs::create_directories(folder / "real/sub");
  fs::create_directory_symlink(folder / "real", folder / "link");
  // The path goes through a link and a "..", and must resolve to the same place fs::canonical
  // gives for the real folder.
  auto canonical = canonical_path(folder / "link/sub/../sub");
  ASSERT_THAT(canonical, Succeeds());
  EXPECT_EQ(*canonical, fs::canonical(folder / "real/sub"));
  EXPECT_THAT(canonical_path(folder / "missing"), FailsWith("No such file or directory (os error 2)"));
}

}  // namespace
}  // namespace penwick::platform
