/*
 * Tests the platform file system helpers. entry_kind and entry_kind_if_present classify paths with
 * or without following links, is_read_only looks at mode bits, and TemporaryFile stages a write in
 * the target folder and puts it in place with move_to_new or replace. read_file,
 * read_file_if_present and read_small_file read whole files. The _if_present readers turn a
 * missing path into an empty optional, while the other readers report it as an error, and FIFOs
 * are refused. ScopedFailure shows that an injected failure hits only the chosen call.
 */
#include "platform/file_system.hpp"

#include <sys/stat.h>

#include <regex>

#include "support/test_support.hpp"

namespace penwick::platform {
namespace {

using testing::FailsStartingWith;
using testing::FailsWith;
using testing::Succeeds;

TEST(FileSystem, EntryKindTellsLinksFoldersAndSpecialFiles) {
  testing::TempFolder folder;
  testing::write_bytes(folder / "a.md", "x");
  fs::create_directory(folder / "sub");
  fs::create_symlink(folder / "a.md", folder / "link.md");
  ASSERT_EQ(::mkfifo((folder / "pipe.md").c_str(), 0644), 0);

  EXPECT_EQ(entry_kind(folder / "a.md", Links::no_follow), EntryKind::regular);
  EXPECT_EQ(entry_kind(folder / "sub", Links::no_follow), EntryKind::folder);
  EXPECT_EQ(entry_kind(folder / "link.md", Links::no_follow), EntryKind::link);
  EXPECT_EQ(entry_kind(folder / "link.md", Links::follow), EntryKind::regular);
  EXPECT_EQ(entry_kind(folder / "pipe.md", Links::no_follow), EntryKind::other);
  // Without _if_present, a missing path is an error whose text starts with the system's message
  // and errno.
  EXPECT_THAT(entry_kind(folder / "missing", Links::no_follow), FailsStartingWith("No such file or directory (os error 2)"));
  EXPECT_EQ(entry_kind_if_present(folder / "missing", Links::no_follow).value(), std::nullopt);
  EXPECT_EQ(entry_kind_if_present(folder / "link.md", Links::no_follow).value(), EntryKind::link);
  // Only a missing path becomes nullopt. ENOTDIR, from using a file as a folder, stays an error.
  EXPECT_THAT(entry_kind_if_present(folder / "a.md" / "x", Links::no_follow), FailsStartingWith("Not a directory (os error 20)"));
}

TEST(FileSystem, ReadOnlyIsDecidedByModeBitsEvenForRoot) {
  testing::TempFolder folder;
  testing::write_bytes(folder / "a.md", "x");
  EXPECT_EQ(is_read_only(folder / "a.md"), false);
  // Clearing the owner write bit is enough: only mode bits decide, so the result is the same when
  // run as root, whose access checks would still allow writing.
  fs::permissions(folder / "a.md", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(is_read_only(folder / "a.md"), true);
}

TEST(FileSystem, TemporaryFileHasStagingNameAndVanishesUnlessPlaced) {
  testing::TempFolder folder;
  fs::path staged;
  {
    auto temporary = TemporaryFile::create(folder.path());
    ASSERT_THAT(temporary, Succeeds());
    staged = temporary->path();
    EXPECT_TRUE(std::regex_match(staged.filename().string(), std::regex(R"(\.penwick-tmp-[A-Za-z0-9]{6})")));
    EXPECT_TRUE(fs::exists(staged));
  }
  // Dropping an unplaced TemporaryFile deletes its file and leaves the folder empty.
  EXPECT_FALSE(fs::exists(staged));
  EXPECT_TRUE(testing::folder_names(folder.path()).empty());
}

TEST(FileSystem, MoveToNewNeverReplacesAndReplaceDoes) {
  testing::TempFolder folder;
  testing::write_bytes(folder / "taken.md", "old");

  auto refused = TemporaryFile::create(folder.path());
  ASSERT_THAT(refused->write("new"), Succeeds());
  // move_to_new never overwrites, so the existing file keeps "old".
  EXPECT_THAT(refused->move_to_new(folder / "taken.md"), FailsStartingWith("File exists (os error 17)"));
  EXPECT_EQ(testing::read_bytes(folder / "taken.md"), "old");

  auto replacing = TemporaryFile::create(folder.path());
  ASSERT_THAT(replacing->write("new"), Succeeds());
  ASSERT_THAT(replacing->replace(folder / "taken.md"), Succeeds());
  EXPECT_EQ(testing::read_bytes(folder / "taken.md"), "new");
}

// A hidden temporary file has no name in its folder until it is put in place.
TEST(FileSystem, HiddenTemporaryFileIsNamedOnlyInPlace) {
  testing::TempFolder folder;
  testing::write_bytes(folder / "taken.md", "old");
  {
    auto dropped = TemporaryFile::create(folder.path(), Visibility::hidden);
    ASSERT_THAT(dropped, Succeeds());
    ASSERT_THAT(dropped->write("never placed"), Succeeds());
    EXPECT_EQ(dropped->path(), fs::path());
    EXPECT_EQ(testing::folder_names(folder.path()), std::vector<std::string>{"taken.md"});
  }
  // Dropped without being placed, a hidden temporary leaves no trace in the folder.
  EXPECT_EQ(testing::folder_names(folder.path()), std::vector<std::string>{"taken.md"});

  auto refused = TemporaryFile::create(folder.path(), Visibility::hidden);
  ASSERT_THAT(refused->write("new"), Succeeds());
  EXPECT_THAT(refused->move_to_new(folder / "taken.md"), FailsStartingWith("File exists (os error 17)"));
  // After a refused move, the same object can still be placed under a free name.
  ASSERT_THAT(refused->move_to_new(folder / "new.md"), Succeeds());
  auto replacing = TemporaryFile::create(folder.path(), Visibility::hidden);
  ASSERT_THAT(replacing->write("replaced"), Succeeds());
  ASSERT_THAT(replacing->replace(folder / "taken.md"), Succeeds());
  EXPECT_EQ(testing::folder_names(folder.path()), (std::vector<std::string>{"new.md", "taken.md"}));
  EXPECT_EQ(testing::read_bytes(folder / "new.md"), "new");
  EXPECT_EQ(testing::read_bytes(folder / "taken.md"), "replaced");

  // The error names the folder that could not hold the temporary.
  EXPECT_THAT(TemporaryFile::create(folder / "missing", Visibility::hidden),
              FailsWith("No such file or directory (os error 2) at path \"" + (folder / "missing").string() + "\""));
}

TEST(FileSystem, InjectedFailureHitsOnlyTheNthCallOfItsKind) {
  testing::TempFolder folder;
  // Only the second create_file call is set to fail. The first and third go through.
  testing::ScopedFailure failure(Operation::create_file, 2, ENOSPC);
  auto first = TemporaryFile::create(folder.path());
  EXPECT_THAT(first, Succeeds());
  auto second = TemporaryFile::create(folder.path());
  // The match stops at the staging prefix, since the random suffix is not known in advance.
  EXPECT_THAT(second, FailsStartingWith("No space left on device (os error 28) at path \"" + folder.path().string() + "/.penwick-tmp-"));
  EXPECT_THAT(TemporaryFile::create(folder.path()), Succeeds());
}

}  // namespace
}  // namespace penwick::platform

namespace penwick::platform {
namespace {

TEST(FileSystem, ReadIfPresentTellsAMissingFileFromAFailure) {
  testing::TempFolder folder;
  testing::write_bytes(folder / "a.md", "bytes");
  fs::create_directory(folder / "sub");
  EXPECT_EQ(read_file_if_present(folder / "a.md").value(), std::optional<std::string>("bytes"));
  EXPECT_EQ(read_file_if_present(folder / "missing.md").value(), std::nullopt);
  EXPECT_THAT(read_file_if_present(folder / "sub"), testing::FailsStartingWith("Is a directory (os error 21)"));
  // A FIFO is refused without waiting for a writer.
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0644), 0);
  // Both read_file and read_file_if_present give EINVAL for the FIFO.
  EXPECT_THAT(read_file_if_present(folder / "pipe"), testing::FailsWith("Invalid argument (os error 22)"));
  EXPECT_THAT(read_file(folder / "pipe"), testing::FailsWith("Invalid argument (os error 22)"));
}

// Records found on disk may be anyone's: one is read only within the bound
// of its kind, and never through a link.
TEST(FileSystem, ASmallFileIsReadOnlyWithinItsBoundAndNeverThroughALink) {
  testing::TempFolder folder;
  testing::write_bytes(folder / "a.json", "bytes");
  fs::create_directory(folder / "sub");
  fs::create_symlink(folder / "a.json", folder / "link.json");
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0644), 0);
  testing::write_bytes(folder / "huge.json", "{");
  // The length is set to 2^40 bytes without writing data, so a reader that ignored the bound would
  // try to take a terabyte.
  fs::resize_file(folder / "huge.json", std::uintmax_t{1} << 40);

  EXPECT_EQ(read_small_file(folder / "a.json", 5).value(), std::optional<std::string>("bytes"));
  EXPECT_EQ(read_small_file(folder / "missing.json", 5).value(), std::nullopt);
  // The bound is inclusive: five bytes pass with a bound of 5 and fail with EFBIG at 4.
  EXPECT_THAT(read_small_file(folder / "a.json", 4), FailsWith("File too large (os error 27)"));
  EXPECT_THAT(read_small_file(folder / "huge.json", 1 << 20), FailsWith("File too large (os error 27)"));
  // A link is refused with ELOOP even though its target would fit the bound.
  EXPECT_THAT(read_small_file(folder / "link.json", 5), FailsWith("Too many levels of symbolic links (os error 40)"));
  EXPECT_THAT(read_small_file(folder / "sub", 5), FailsWith("Is a directory (os error 21)"));
  EXPECT_THAT(read_small_file(folder / "pipe", 5), FailsWith("Invalid argument (os error 22)"));
}

}  // namespace
}  // namespace penwick::platform
