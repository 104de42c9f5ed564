/*
 * Tests the library tree: walk_folder and its sibling order, the filter deciding which entries are
 * shown, document_title, the workspace's title cache, and workspace_tree building the managed and
 * external roots. The Tree fixture makes an empty library folder inside a temporary folder and a
 * Workspace managing it. make, walk and library_root shorten the calls, and shown and rels reduce
 * nodes to what each test compares. Failure tests make the nth read fail, so they depend on how
 * many reads a walk makes before the one meant to fail.
 */
#include "library/tree.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "support/test_support.hpp"

namespace penwick::library {
namespace {

using platform::Operation;
using testing::FailsWith;
using testing::ScopedFailure;
using testing::Succeeds;

// Holds a node's rel, title and folder flag. It is comparable with == and printable, so a failed
// expectation shows readable entries.
struct Shown {
  std::string rel;
  std::string title;
  bool folder = false;
  bool operator==(const Shown&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    return out << (shown.folder ? "folder " : "document ") << shown.rel << " \"" << shown.title << '"';
  }
};

std::vector<Shown> shown(const std::vector<model::Node>& nodes) {
  std::vector<Shown> result;
  for (const model::Node& node : nodes) result.push_back({node.rel, node.title, node.folder});
  return result;
}

std::vector<std::string> rels(const std::vector<model::Node>& nodes) {
  std::vector<std::string> result;
  for (const model::Node& node : nodes) result.push_back(node.rel);
  return result;
}

class Tree : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  fs::path library = folder / "library";
  Workspace workspace{.settings = {.managed = library}, .app_folder = folder / "app", .index_folder = folder / ".penwick"};

  void SetUp() override { fs::create_directories(library); }

  // A trailing slash makes a folder. Any other path becomes an empty file after its parent folders
  // are created.
  void make(std::initializer_list<std::string_view> rels) {
    for (std::string_view rel : rels) {
      if (rel.ends_with('/')) {
        fs::create_directories(library / fs::path(std::string(rel)));
      } else {
        fs::create_directories((library / fs::path(std::string(rel))).parent_path());
        testing::write_bytes(library / fs::path(std::string(rel)), "");
      }
    }
  }

  // Walks from rel with the given order lists. A walk_folder failure is recorded as a failed
  // expectation instead of stopping the test.
  std::vector<model::Node> walk(const OrderLists& order = {}, std::string_view rel = "") {
    std::vector<model::Node> nodes;
    EXPECT_THAT(walk_folder(workspace, library, rel, order, nodes), Succeeds());
    return nodes;
  }

  // The managed library is the first root. On failure a default Root is returned, so the test's
  // own checks fail next.
  model::Root library_root() {
    auto tree = workspace_tree(workspace);
    EXPECT_THAT(tree, Succeeds());
    return tree ? tree->roots.at(0) : model::Root{};
  }
};

TEST_F(Tree, ListedNamesFirstThenFoldersThenNamesByTheirBytes) {
  make({"a.md", "b.md", "a/", "c/"});
  // With "b.md" and "a" listed, they come first in list order. The unlisted folder c follows, then
  // the unlisted file a.md.
  EXPECT_EQ(rels(walk({{"", {"b.md", "a"}}})), (std::vector<std::string>{"b.md", "a", "c", "a.md"}));
  // A name listed twice stands at its last place; names gone from disk are skipped.
  EXPECT_EQ(rels(walk({{"", {"a.md", "gone.md", "c", "a.md"}}})), (std::vector<std::string>{"c", "a.md", "a", "b.md"}));
  // Another folder's list does not order this one.
  EXPECT_EQ(rels(walk({{"a", {"b.md"}}})), (std::vector<std::string>{"a", "c", "a.md", "b.md"}));
}

TEST_F(Tree, UnlistedNamesCompareByBytesWithPrefixesFirst) {
  make({"Chapter 2.md", "Chapter 10.md", "a.md", "B.md", "a.md.txt", "第二章.md", "第一章.md", "Z/"});
  // Byte order puts uppercase before lowercase, "Chapter 10" before "Chapter 2" since '1' is below
  // '2', and "a.md" before its extension "a.md.txt". Z still leads, ahead of B.md, because
  // unlisted folders precede unlisted files.
  EXPECT_EQ(rels(walk()), (std::vector<std::string>{"Z", "B.md", "Chapter 10.md", "Chapter 2.md", "a.md", "a.md.txt",
                                                      "第一章.md", "第二章.md"}));
  const PositionMap none;
  const ListedEntry a{"a.md", false};
  // sibling_order says whether the first entry goes before the second. It is strict, so an entry
  // never precedes itself. An unlisted folder precedes an unlisted file, and a listed position
  // outranks being a folder.
  EXPECT_TRUE(sibling_order({"B.md", false}, a, none));
  EXPECT_FALSE(sibling_order(a, a, none));
  EXPECT_TRUE(sibling_order({"z", true}, a, none));
  EXPECT_TRUE(sibling_order(a, {"z", true}, {{"a.md", 0}}));
}

TEST_F(Tree, ShowsFoldersAndDocumentsDepthFirstAndNothingElse) {
  make({"卷一/第一章.md", "卷一/空/", "卷一/.penwick-split-abcd/x.md", "UP.MD", "c.markdown", "d.Txt", "notes.doc",
        "README", ".tmpAbc123", ".novel/manifest.json", "a\\b.md", "a:b.md"});
  testing::write_bytes(library / fs::path(std::string("bad\xFF.md")), "");
  fs::create_symlink(library / "UP.MD", library / "link.md");
  fs::create_directory_symlink(library / "卷一", library / "link-folder");
  fs::create_symlink(library / "missing.md", library / "dangling.md");
  // A FIFO named like a document would block whoever opened it.
  ASSERT_EQ(::mkfifo((library / "x.md").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((library / "卷一/pipe.txt").c_str(), 0644), 0);

  // Left out: every dot name (the split folder and .novel among them), README and notes.doc, the
  // non-UTF-8 name, all three links and both FIFOs. Extensions match in any letter case. A
  // folder's title is its name, and an empty document's title is empty.
  EXPECT_EQ(shown(walk()), (std::vector<Shown>{{"卷一", "卷一", true},
                                               {"卷一/空", "空", true},
                                               {"卷一/第一章.md", "", false},
                                               {"UP.MD", "", false},
                                               {"c.markdown", "", false},
                                               {"d.Txt", "", false}}));
  // A walk from a sub-folder lists only its contents, with rels still relative to the library.
  EXPECT_EQ(rels(walk({}, "卷一")), (std::vector<std::string>{"卷一/空", "卷一/第一章.md"}));

  // The general filter keeps "\" and ":", which only the tree leaves out.
  EXPECT_EQ(filter_listed_entry({"a:b.md", platform::EntryKind::regular})->name, "a:b.md");
  EXPECT_TRUE(filter_listed_entry({"sub", platform::EntryKind::folder}).has_value());
  EXPECT_FALSE(filter_listed_entry({"sub", platform::EntryKind::folder})->document);
  EXPECT_TRUE(filter_listed_entry({"a.md", platform::EntryKind::regular})->document);
  // Other kinds, links, dot names, unknown extensions and non-UTF-8 names give no entry at all.
  EXPECT_FALSE(filter_listed_entry({"x.md", platform::EntryKind::other}).has_value());
  EXPECT_FALSE(filter_listed_entry({"l.md", platform::EntryKind::link}).has_value());
  EXPECT_FALSE(filter_listed_entry({".x.md", platform::EntryKind::regular}).has_value());
  EXPECT_FALSE(filter_listed_entry({"a.doc", platform::EntryKind::regular}).has_value());
  EXPECT_FALSE(filter_listed_entry({"b\xFF", platform::EntryKind::folder}).has_value());
}

TEST_F(Tree, TitlesComeFromTheFirstNonBlankLine) {
  const std::string long_line(200, 'x');
  const struct {
    std::string_view bytes;
    std::string_view title;
  } cases[] = {
      {"# Opening\nbody", "Opening"},
      {"## Part One\n", "Part One"},
      {"### x\n", "### x"},
      {"#x", "#x"},
      {"#  \t Spaced  \r\nrest", "Spaced"},
      {"# ## Both\n", "## Both"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF  \r\n\n \t\n\xEF\xBB\xBF# 第一章 风起\r\n", "第一章 风起"},
      {"\n\n\xE3\x80\x80Ideographic space\xE3\x80\x80\n", "Ideographic space"},
      {"", ""},
      {"\n  \n\r\n", ""},
      {"last line without end", "last line without end"},
      {"\n\xFF\xFE\n# Title\n", ""},
      {"# Fine\n\xFF", "Fine"},
      {"# \xE4\xB8", ""},
  };
  // One or two "#" plus a space come off, and only once, as in "# ## Both". Three "#", or no
  // space, keep the line whole. Spaces, tabs and "\r" around it are trimmed. Invalid bytes on or
  // before the first non-blank line give no title, while invalid bytes after it are ignored.
  for (const auto& [bytes, title] : cases) {
    SCOPED_TRACE(bytes);
    testing::write_bytes(library / "t.md", bytes);
    EXPECT_EQ(document_title(library / "t.md"), title);
  }
  testing::write_bytes(library / "t.md", "\n" + long_line);
  // Titles stop at 96 characters, so this 200-character line keeps its first 96.
  EXPECT_EQ(document_title(library / "t.md"), long_line.substr(0, 96));
  // Lines longer than one read.
  testing::write_bytes(library / "t.md", std::string(10'000, ' ') + "\n# Far");
  // A blank line longer than one read is still skipped, and the title comes from the next line.
  EXPECT_EQ(document_title(library / "t.md"), "Far");
  testing::write_bytes(library / "t.md", "\n" + std::string(10'000, 'y') + "\xFF\n");
  // The whole line is checked, not only the 96 characters kept. A bad byte 10,000 bytes in still
  // empties the title.
  EXPECT_EQ(document_title(library / "t.md"), "");
  std::string chinese;
  for (int i = 0; i < 100; ++i) chinese += "字";
  testing::write_bytes(library / "t.md", "## " + chinese);
  // The bound counts characters: 100 three-byte characters keep 96 of them, 288 bytes.
  EXPECT_EQ(document_title(library / "t.md"), chinese.substr(0, 96 * 3));

  // No more than 64 KiB is read for a title: a line that goes on past them
  // gives it from what was read, less a character that the bound cuts (here
  // "字", across bytes 65535 to 65537), and bytes after are not checked.
  testing::write_bytes(library / "t.md", "# " + std::string(65'533, 'x') + "字\xFF");
  EXPECT_EQ(document_title(library / "t.md"), std::string(96, 'x'));
  testing::write_bytes(library / "t.md", std::string(70'000, '\n') + "# Late\n");
  // The 70,000 line ends use up the 64 KiB bound before the title, so none is found.
  EXPECT_EQ(document_title(library / "t.md"), "");
  // A document of 8 GiB without a line end, made sparse.
  testing::write_bytes(library / "t.md", "# Big");
  // 8 << 30 is 8,589,934,592 bytes. The title still comes back because reading stops at the bound;
  // only its start is checked.
  fs::resize_file(library / "t.md", std::uintmax_t{8} << 30);
  EXPECT_THAT(document_title(library / "t.md"), ::testing::StartsWith("Big"));

  EXPECT_EQ(document_title(library / "missing.md"), "");
  fs::create_directory(library / "folder.md");
  EXPECT_EQ(document_title(library / "folder.md"), "");
  ASSERT_EQ(::mkfifo((library / "pipe.md").c_str(), 0644), 0);
  // A FIFO gives an empty title, and the call returns instead of blocking on it.
  EXPECT_EQ(document_title(library / "pipe.md"), "");
}

// Sets both access and modification times to seconds plus 5 nanoseconds, following links. Tests
// use it to control the time half of the cache check.
void set_modified(const fs::path& path, std::int64_t seconds) {
  const timespec times[2] = {{seconds, 5}, {seconds, 5}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(Tree, CachedTitlesLastWhileLengthAndTimeStay) {
  const fs::path document = library / "a.md";
  testing::write_bytes(document, "# One\n");
  set_modified(document, 1'700'000'000);
  EXPECT_EQ(library_root().nodes.at(0).title, "One");
  EXPECT_EQ(workspace.titles.at(document).title, "One");

  testing::write_bytes(document, "# Two\n");
  set_modified(document, 1'700'000'000);
  // "# One\n" and "# Two\n" are both 6 bytes and share the time, so the cached title stays. A new
  // time, or a new length (8 bytes for "# Three\n"), refreshes it.
  EXPECT_EQ(library_root().nodes.at(0).title, "One");
  set_modified(document, 1'700'000'001);
  EXPECT_EQ(library_root().nodes.at(0).title, "Two");
  testing::write_bytes(document, "# Three\n");
  set_modified(document, 1'700'000'001);
  EXPECT_EQ(library_root().nodes.at(0).title, "Three");

  // A fresh entry never matches, whatever the file holds.
  workspace.titles[document] = TitleEntry{};
  EXPECT_EQ(library_root().nodes.at(0).title, "Three");
}

TEST_F(Tree, RootsTakeTheirOrderFromTheManifestOrWarnAndUseTheDefault) {
  make({"a.md", "b.md", "sub/", "sub/y.md", "sub/x.md", ".novel/"});
  testing::write_bytes(library / ".novel/manifest.json",
                       R"({"version": 1, "order": {"": ["b.md", "a.md"], "sub": ["y.md"]}})");
  model::Root root = library_root();
  EXPECT_TRUE(root.online);
  EXPECT_EQ(root.warning, std::nullopt);
  EXPECT_EQ(rels(root.nodes), (std::vector<std::string>{"b.md", "a.md", "sub", "sub/y.md", "sub/x.md"}));

  testing::write_bytes(library / ".novel/manifest.json", "not a manifest");
  root = library_root();
  EXPECT_TRUE(root.online);
  // An unreadable manifest leaves the root online but sets the warning. The order falls back to
  // folders first, then names by bytes.
  EXPECT_EQ(root.warning, "MANIFEST_INVALID");
  EXPECT_EQ(rels(root.nodes), (std::vector<std::string>{"sub", "sub/x.md", "sub/y.md", "a.md", "b.md"}));
  EXPECT_EQ(model::write_tree({{root}}),
            R"({"roots":[{"id":"managed","path":")" + library.string() +
                R"(","managed":true,"peer":false,"online":true,"warning":"MANIFEST_INVALID","nodes":[)"
                R"({"rel":"sub","title":"sub","folder":true},{"rel":"sub/x.md","title":"","folder":false},)"
                R"({"rel":"sub/y.md","title":"","folder":false},{"rel":"a.md","title":"","folder":false},)"
                R"({"rel":"b.md","title":"","folder":false}]}]})");
}

TEST_F(Tree, MountsFollowTheLibraryAndMissingFoldersShowOffline) {
  const fs::path mounted = folder / "mounted";
  fs::create_directories(mounted / "m");
  // One external folder exists and one does not. Roots come out with the managed one first, then
  // the externals in the order given.
  workspace.settings.external = {{true, "aaaaaaaaaaaaaaaaaaaa", mounted}, {false, "bbbbbbbbbbbbbbbbbbbb", folder / "gone"}};
  make({"a.md"});
  auto tree = workspace_tree(workspace);
  ASSERT_THAT(tree, Succeeds());
  ASSERT_EQ(tree->roots.size(), 3u);
  EXPECT_EQ(tree->roots[0].id, "managed");
  EXPECT_EQ(rels(tree->roots[0].nodes), std::vector<std::string>{"a.md"});
  EXPECT_EQ(tree->roots[1], (model::Root{"aaaaaaaaaaaaaaaaaaaa", mounted, false, true, true, std::nullopt,
                                         {{"m", "m", true}}}));
  // The missing folder is still a root, but offline and with no nodes.
  EXPECT_EQ(tree->roots[2], (model::Root{"bbbbbbbbbbbbbbbbbbbb", folder / "gone", false, false, false,
                                         std::nullopt, {}}));

  // A library folder that went away, or is a file, shows offline too.
  fs::remove_all(library);
  // A file where the library folder should be counts as missing.
  testing::write_bytes(library, "");
  EXPECT_EQ(library_root(), (model::Root{"managed", library, true, false, false, std::nullopt, {}}));
}

TEST_F(Tree, AFolderThatCannotBeListedInsideARootFailsTheWalk) {
  make({"sub/"});
  std::vector<model::Node> nodes;
  // The first listing is the root's, the second the sub-folder's.
  ScopedFailure failure(Operation::read, 2, EIO);
  // The sub-folder's failed listing ends the whole walk with the system text, not just that
  // branch.
  EXPECT_THAT(walk_folder(workspace, library, "", {}, nodes), FailsWith("Input/output error (os error 5)"));
}

TEST_F(Tree, ADocumentWhoseMetadataCannotBeReadFailsTheWalk) {
  make({"a.md"});
  std::vector<model::Node> nodes;
  // The listing, then the document's metadata.
  ScopedFailure failure(Operation::read, 2, EIO);
  EXPECT_THAT(walk_folder(workspace, library, "", {}, nodes), FailsWith("Input/output error (os error 5)"));
}

TEST_F(Tree, WithoutTitlesTheSameNodesComeWithoutExaminingAnyDocument) {
  make({"b.md", "sub/"});
  testing::write_bytes(library / "a.md", "# 第一章\n");
  const OrderLists order{{"", {"b.md"}}};
  std::vector<model::Node> titled;
  ASSERT_THAT(walk_folder(workspace, library, "", order, titled), Succeeds());
  workspace.titles.clear();
  std::vector<model::Node> untitled;
  // The root's listing, then the sub-folder's: a third read would be a document's.
  ScopedFailure failure(Operation::read, 3, EIO);
  // Succeeding under this failure proves no document was opened. Order and folder titles match the
  // titled walk, document titles are empty, and the cache stays empty.
  ASSERT_THAT(walk_folder(workspace, library, "", order, untitled, Titles::none), Succeeds());
  EXPECT_EQ(rels(untitled), rels(titled));
  EXPECT_EQ(shown(untitled), (std::vector<Shown>{{"b.md", "", false}, {"sub", "sub", true}, {"a.md", "", false}}));
  EXPECT_TRUE(workspace.titles.empty());
}

}  // namespace
}  // namespace penwick::library
