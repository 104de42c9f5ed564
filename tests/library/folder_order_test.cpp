/*
 * Tests how place_in_order fills and rearranges one folder's list in OrderLists. An empty list is
 * first completed from disk, with folders before documents, and then the name is put in front of
 * `before` or at the end. The fixture folder holds the folder "z" and the documents "a.md" and
 * "b.md".
 */
#include <sys/stat.h>

#include "library/names.hpp"
#include "support/test_support.hpp"

namespace penwick::library {
namespace {

using Names = std::vector<std::string>;

class PlaceInOrder : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  OrderLists order;

  void SetUp() override {
    fs::create_directory(folder / "z");
    testing::write_bytes(folder / "b.md", "");
    testing::write_bytes(folder / "a.md", "");
  }
};

TEST_F(PlaceInOrder, CompletesAnEmptyListFromDiskThenPlacesTheName) {
  struct Case {
    std::optional<std::string_view> before;
    Names expected;
  };
  // An absent `before`, one not in the list, or the placed name itself puts the name last.
  const Case cases[] = {
      {std::nullopt, {"z", "a.md", "b.md", "c.md"}},
      {"a.md", {"z", "c.md", "a.md", "b.md"}},
      {"z", {"c.md", "z", "a.md", "b.md"}},
      {"not-there.md", {"z", "a.md", "b.md", "c.md"}},
      {"c.md", {"z", "a.md", "b.md", "c.md"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before.value_or("(none)"));
    order.clear();
    place_in_order(order, {folder.path(), "卷一", "c.md", c.before});
    EXPECT_EQ(order, (OrderLists{{"卷一", c.expected}}));
  }
}

TEST_F(PlaceInOrder, ListsOnlyVisibleFoldersAndDocumentsSortedByBytes) {
  fs::create_directory(folder / "ab");
  fs::create_directory(folder / "abc");
  fs::create_directory(folder / ".novel");
  testing::write_bytes(folder / "B.md", "");
  testing::write_bytes(folder / "a b.md", "");
  testing::write_bytes(folder / "文.TXT", "");
  testing::write_bytes(folder / ".hidden.md", "");
  testing::write_bytes(folder / "notes.pdf", "");
  testing::write_bytes(folder.path() / std::string("bad\xFF.md"), "");
  fs::create_directory(folder / "folder.pdf");
  fs::create_symlink(folder / "a.md", folder / "link.md");
  fs::create_directory_symlink(folder / "z", folder / "link-folder");
  ASSERT_EQ(::mkfifo((folder / "pipe.md").c_str(), 0644), 0);

  place_in_order(order, {folder.path(), "", "new.md", std::nullopt});
  // In byte order "B.md" (0x42) comes before "a b.md", whose space (0x20) sorts before the dot of
  // "a.md", and "文.TXT" begins with bytes above 0x7F. The hidden, non-document, invalid UTF-8,
  // linked and pipe entries are left out.
  EXPECT_EQ(order[""], (Names{"ab", "abc", "folder.pdf", "z", "B.md", "a b.md", "a.md", "b.md", "文.TXT", "new.md"}));
}

TEST_F(PlaceInOrder, KeepsTheExistingListAndMovesTheNameToItsNewPlace) {
  order["卷一"] = {"b.md", "gone.md", "a.md"};
  order["other"] = {"x"};
  place_in_order(order, {folder.path(), "卷一", "b.md", std::nullopt});
  // The stored list is kept, even "gone.md", which is not on disk. "z", absent from the list, is
  // appended before the name goes last.
  EXPECT_EQ(order["卷一"], (Names{"gone.md", "a.md", "z", "b.md"}));

  order["卷一"] = {"b.md", "a.md", "b.md"};
  place_in_order(order, {folder.path(), "卷一", "b.md", "a.md"});
  EXPECT_EQ(order["卷一"], (Names{"b.md", "a.md", "z"}));
  EXPECT_EQ(order["other"], Names{"x"});
}

TEST_F(PlaceInOrder, AnUnreadableFolderAddsNothing) {
  place_in_order(order, {folder / "missing", "missing", "c.md", std::nullopt});
  EXPECT_EQ(order["missing"], Names{"c.md"});
}

}  // namespace
}  // namespace penwick::library
