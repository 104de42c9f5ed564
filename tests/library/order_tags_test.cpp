/*
 * Tests how a root's manifest keeps its order lists, tag lists and typography records in step with
 * the entries on disk. Each change goes through outline_store: the manifest is loaded with its
 * revision, changed, and saved only if the file still has that revision. A concurrent write
 * therefore ends in CONFLICT, and the failures shown leave the file unchanged. Moves rekey whole
 * subtrees by rel prefix, carrying copies them into another root, and keep_resolvable drops tags
 * whose rel the root's resolver no longer accepts.
 */
#include "library/order_tags.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "errors/errors.hpp"
#include "support/test_support.hpp"
#include "text/revision.hpp"

namespace penwick::library {
namespace {

using testing::FailsWith;
using testing::Succeeds;
using Lists = std::vector<std::string>;

// A library folder with its workspace, and helpers to read and replace the
// library root's manifest.
class OrderTags : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  fs::path library = folder / "文稿箱";
  Workspace workspace = load();
  RootContext root = context();

  Workspace load() {
    auto loaded = load_workspace(folder / "app", library);
    EXPECT_THAT(loaded, Succeeds());
    return loaded ? std::move(*loaded) : Workspace{};
  }
  RootContext context() {
    auto found = root_context(workspace, managed_root);
    EXPECT_THAT(found, Succeeds());
    return found ? *found : RootContext{};
  }

  [[nodiscard]] fs::path manifest_file() const { return library / ".novel/manifest.json"; }
  // Reads the manifest back through outline_store. A failure is reported and yields an empty
  // Manifest.
  [[nodiscard]] model::Manifest manifest() const {
    auto materials = outline_store::load_manifest(root);
    EXPECT_THAT(materials, Succeeds());
    return materials ? materials->manifest : model::Manifest{};
  }
  // Saves `manifest` over the current one, passing the revision just loaded so the save is not
  // refused as a conflict.
  void store(const model::Manifest& manifest) const {
    auto materials = outline_store::load_manifest(root);
    ASSERT_THAT(materials, Succeeds());
    ASSERT_THAT(outline_store::save_manifest(root, manifest, materials->revision, outline_store::RecordChange::adds),
                Succeeds());
  }
  // Writes each rel as a document with a title line, creating its parent folders, so that the rels
  // used in the manifests resolve.
  void make_documents(std::initializer_list<std::string_view> rels) const {
    for (std::string_view rel : rels) {
      fs::create_directories((library / rel).parent_path());
      testing::write_bytes(library / rel, "# x\n");
    }
  }
};

// A typography record with the given revision and no styles.
model::Stored stored(std::string revision, bool title_line = true) { return {std::move(revision), {}, title_line}; }

// The rel of a folder below `root` whose path is `length` bytes long, made
// of segments of 100 to 200 bytes.
std::string rel_of_path_length(const fs::path& root, std::size_t length) {
  // Subtracts the root and the slash that joins it. The loop adds 101-byte pieces (100 "f" and a
  // slash) while more than 201 bytes remain; the rest becomes one last segment. For 450 bytes that
  // is three pieces and a last segment of 147. `length` must exceed the root's size plus one,
  // because the subtraction is unsigned.
  const std::size_t rel_length = length - root.native().size() - 1;
  std::string rel;
  while (rel_length - rel.size() > 201) rel += std::string(100, 'f') + "/";
  rel += std::string(rel_length - rel.size(), 'f');
  return rel;
}

TEST(Subtree, TakesTheEntryAndWhatLiesBelowItOnly) {
  // An entry is in the subtree of "Book" when it is "Book" itself or starts with "Book/". A shared
  // prefix without the slash, or a "Book" deeper down, does not count.
  EXPECT_TRUE(in_subtree("Book", "Book"));
  EXPECT_TRUE(in_subtree("Book/Part 1", "Book"));
  EXPECT_FALSE(in_subtree("Book 2", "Book"));
  EXPECT_FALSE(in_subtree("Book.md", "Book"));
  EXPECT_FALSE(in_subtree("Boo", "Book"));
  EXPECT_FALSE(in_subtree("Shelf/Book", "Book"));
}

TEST_F(OrderTags, SetTagAddsOnceRemovesEveryCopyAndKeepsEmptyLists) {
  make_documents({"a.md", "b.md"});
  struct Step {
    std::string_view rel;
    std::string_view tag;
    TagChange change;
    Lists expected;
  };
  // Removing a tag from an entry with no list creates an empty list, which is saved as "b.md": [].
  // Tags compare by bytes, so "Y" and "y" are both kept.
  const Step steps[] = {
      {"a.md", "甲", TagChange::add, {"甲"}},           // a new list
      {"a.md", "y", TagChange::add, {"甲", "y"}},       // appended
      {"a.md", "甲", TagChange::add, {"甲", "y"}},      // already there
      {"a.md", "Y", TagChange::add, {"甲", "y", "Y"}},  // no case folding
      {"b.md", "甲", TagChange::remove, {}},            // the list is made, and stays
      {"", "root", TagChange::add, {"root"}},           // the root itself
      {"a.md", "y", TagChange::remove, {"甲", "Y"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.rel) + " " + std::string(step.tag));
    ASSERT_THAT(set_tag(root, step.rel, step.tag, step.change), Succeeds());
    EXPECT_EQ(manifest().tags.at(std::string(step.rel)), step.expected);
  }
  EXPECT_THAT(testing::read_bytes(manifest_file()), ::testing::HasSubstr("\"b.md\": []"));

  // A tag the entry has: saved all the same, with the same bytes.
  const std::string before = testing::read_bytes(manifest_file());
  ASSERT_THAT(set_tag(root, "a.md", "Y", TagChange::add), Succeeds());
  EXPECT_EQ(testing::read_bytes(manifest_file()), before);
}

TEST_F(OrderTags, SetTagRemovesATagListedTwice) {
  model::Manifest listed;
  listed.tags = {{"c.md", {"x", "y", "x"}}};
  store(listed);
  ASSERT_THAT(set_tag(root, "c.md", "x", TagChange::remove), Succeeds());
  EXPECT_EQ(manifest().tags, (model::TagLists{{"c.md", {"y"}}}));
}

TEST_F(OrderTags, TagOperationTrimsTheTagAndChecksBeforeTouchingTheFile) {
  make_documents({"a.md"});
  const std::string untouched = testing::read_bytes(manifest_file());
  const std::string missing_error = resolve_item(workspace, {"managed", "gone.md"}).error();
  struct Case {
    model::Item at;
    std::string tag;
    TagChange change;
    std::string error;
  };
  // tag_entry trims the tag and refuses a blank or invalid UTF-8 tag as INVALID_NAME. It also
  // resolves the entry and passes on resolve_item's error for a missing one.
  const Case refused[] = {
      {{"managed", "a.md"}, " \t\u3000\n", TagChange::add, "INVALID_NAME"},
      {{"managed", "a.md"}, "", TagChange::remove, "INVALID_NAME"},
      {{"managed", "a.md"}, "\xFF", TagChange::add, "INVALID_NAME"},
      {{"managed", "gone.md"}, "x", TagChange::add, missing_error},
      {{"managed", ".novel/manifest.json"}, "x", TagChange::add, "INVALID_PATH"},
      {{"elsewhere", "a.md"}, "x", TagChange::add, "UNKNOWN_ROOT"},
  };
  for (const Case& refusal : refused) {
    SCOPED_TRACE(refusal.at.rel + " [" + refusal.tag + "]");
    EXPECT_THAT(tag_entry(workspace, refusal.at, refusal.tag, refusal.change), FailsWith(refusal.error));
    EXPECT_EQ(testing::read_bytes(manifest_file()), untouched);
  }

  ASSERT_THAT(tag_entry(workspace, {"managed", "a.md"}, "\u3000 主线 \t", TagChange::add), Succeeds());
  ASSERT_THAT(tag_entry(workspace, {"managed", ""}, "全书", TagChange::add), Succeeds());
  EXPECT_EQ(manifest().tags, (model::TagLists{{"", {"全书"}}, {"a.md", {"主线"}}}));
  // The tag to remove is trimmed before comparison, so " 主线" matches and leaves an empty list.
  ASSERT_THAT(tag_entry(workspace, {"managed", "a.md"}, " 主线", TagChange::remove), Succeeds());
  EXPECT_EQ(manifest().tags.at("a.md"), Lists{});
}

TEST_F(OrderTags, MovingAFolderRekeysItsSubtreeAndNothingBesideIt) {
  make_documents({"Book/Part 1/ch.md", "Book 2/x.md", "Shelf/s.md", "a.md"});
  model::Manifest before;
  // "Shelf/Book" holds a stale list, and "Book 2" shares a prefix with "Book" without lying inside
  // it.
  before.order = {{"", {"Book", "Book 2", "Shelf", "a.md"}},
                  {"Book", {"Part 1"}},
                  {"Book/Part 1", {"ch.md"}},
                  {"Book 2", {"x.md"}},
                  {"Shelf/Book", {"stale"}}};
  before.tags = {{"Book", {"t"}}, {"Book/Part 1/ch.md", {"u"}}, {"Book 2", {"v"}}};
  before.typography = {{"Book/Part 1/ch.md", stored("r1")}, {"Book 2/x.md", stored("r2")}};
  store(before);

  fs::rename(library / "Book", library / "Shelf/Book");
  const Placement into_shelf{library / "Shelf", "Shelf", "Book", std::nullopt};
  ASSERT_THAT(rekey_manifest_entries(root, "Book", Moved::elsewhere, into_shelf), Succeeds());

  const model::Manifest after = manifest();
  // The lists keyed by "Book" and below move under "Shelf/Book", replacing the stale one, and
  // "Book" leaves the root's list. The new "Shelf" list is filled from disk, folder "Book" before
  // "s.md"; "Book", placed with no `before`, then goes last.
  EXPECT_EQ(after.order, (model::OrderLists{{"", {"Book 2", "Shelf", "a.md"}},
                                            {"Book 2", {"x.md"}},
                                            {"Shelf", {"s.md", "Book"}},
                                            {"Shelf/Book", {"Part 1"}},
                                            {"Shelf/Book/Part 1", {"ch.md"}}}));
  EXPECT_EQ(after.tags,
            (model::TagLists{{"Book 2", {"v"}}, {"Shelf/Book", {"t"}}, {"Shelf/Book/Part 1/ch.md", {"u"}}}));
  EXPECT_EQ(after.typography,
            (model::Typography{{"Book 2/x.md", stored("r2")}, {"Shelf/Book/Part 1/ch.md", stored("r1")}}));
}

TEST_F(OrderTags, ARenamedEntryEndsLastInItsFolder) {
  make_documents({"a.md", "b.md", "Sub/c.md"});
  model::Manifest before;
  before.order = {{"", {"a.md", "b.md", "Sub"}}};
  before.tags = {{"a.md", {"t"}}};
  store(before);

  fs::rename(library / "a.md", library / "n.md");
  // A rename is a move within "" with no `before`. The kept list drops "a.md" and appends "n.md",
  // and the tag follows the new rel.
  ASSERT_THAT(rekey_manifest_entries(root, "a.md", Moved::elsewhere, {library, "", "n.md", std::nullopt}), Succeeds());
  EXPECT_EQ(manifest().order.at(""), (Lists{"b.md", "Sub", "n.md"}));
  EXPECT_EQ(manifest().tags, (model::TagLists{{"n.md", {"t"}}}));
}

TEST_F(OrderTags, AMoveInsideItsFolderOnlyReorders) {
  make_documents({"a.md", "b.md", "c.md"});
  struct Case {
    std::optional<std::string_view> before;
    Lists expected;
  };
  // Placed before "c.md", "a.md" lands between "b.md" and "c.md". An absent, unknown or self
  // `before` sends it last.
  const Case cases[] = {
      {"c.md", {"b.md", "a.md", "c.md"}},
      {std::nullopt, {"b.md", "c.md", "a.md"}},
      {"nothing.md", {"b.md", "c.md", "a.md"}},
      {"a.md", {"b.md", "c.md", "a.md"}},
  };
  for (const Case& move : cases) {
    SCOPED_TRACE(std::string(move.before.value_or("none")));
    model::Manifest before;
    before.order = {{"", {"a.md", "b.md", "c.md"}}};
    before.tags = {{"a.md", {"t"}}};
    before.typography = {{"a.md", stored("r")}};
    store(before);
    // Moved::in_place changes only the order; tags and typography keep their keys.
    ASSERT_THAT(rekey_manifest_entries(root, "a.md", Moved::in_place, {library, "", "a.md", move.before}), Succeeds());
    const model::Manifest after = manifest();
    EXPECT_EQ(after.order, (model::OrderLists{{"", move.expected}}));
    EXPECT_EQ(after.tags, before.tags);
    EXPECT_EQ(after.typography, before.typography);
  }
}

TEST_F(OrderTags, CarryingCopiesTheSubtreeIntoTheTargetRoot) {
  const RootContext target{folder / "other", folder / "other-index"};
  make_documents({"Book/Part 1/ch.md"});
  fs::create_directories(target.root / "Shelf/Book/Part 1");
  testing::write_bytes(target.root / "Shelf/old.md", "");

  model::Manifest source;
  source.order = {{"Book", {"Part 1"}}, {"Book/Part 1", {"ch.md"}}, {"Book 2", {"x.md"}}};
  source.tags = {{"Book", {"t"}}, {"Book/Part 1/ch.md", {"u"}}, {"Book 2", {"v"}}};
  source.typography = {{"Book/Part 1/ch.md", stored("r1")}};

  model::Manifest existing;
  existing.tags = {{"Shelf/Book", {"replaced"}}, {"Shelf/old.md", {"kept"}}};
  ASSERT_THAT(outline_store::save_manifest(target, existing, std::nullopt, outline_store::RecordChange::adds),
              Succeeds());

  // Only the "Book" subtree is copied, re-rooted at "Shelf/Book"; "Book 2" stays behind. The
  // target's existing tag at "Shelf/Book" is replaced, while "Shelf/old.md" keeps its tag. The
  // missing "Shelf" list is filled from disk and "Book" is put in front of "old.md".
  ASSERT_THAT(carry_manifest_entries(target, source, "Book", {target.root / "Shelf", "Shelf", "Book", "old.md"}),
              Succeeds());
  auto carried = outline_store::load_manifest(target);
  ASSERT_THAT(carried, Succeeds());
  EXPECT_EQ(
      carried->manifest.order,
      (model::OrderLists{{"Shelf", {"Book", "old.md"}}, {"Shelf/Book", {"Part 1"}}, {"Shelf/Book/Part 1", {"ch.md"}}}));
  EXPECT_EQ(carried->manifest.tags,
            (model::TagLists{{"Shelf/Book", {"t"}}, {"Shelf/Book/Part 1/ch.md", {"u"}}, {"Shelf/old.md", {"kept"}}}));
  EXPECT_EQ(carried->manifest.typography, (model::Typography{{"Shelf/Book/Part 1/ch.md", stored("r1")}}));
}

TEST(CopiedSubtree, RoundTripsUnderANewRel) {
  ListMap lists{{"Book", {"Part 1"}}, {"Book/Part 1", {"ch.md"}}, {"Book 2", {"x.md"}}, {"Book.md", {"y"}}};
  const ListMap original_lists = lists;
  ListMap copied{{"", {"replaced"}}};
  // copy_subtree replaces `copied` with the subtree's entries, with "Book" stripped from each key.
  // So "Book" becomes "" and "Book/Part 1" becomes "/Part 1", while the source map is unchanged.
  copy_subtree(lists, "Book", copied);
  EXPECT_EQ(copied, (ListMap{{"", {"Part 1"}}, {"/Part 1", {"ch.md"}}}));
  EXPECT_EQ(lists, original_lists);

  // attach_subtree puts the new rel in front of each key, overwriting the existing "Book 2" list.
  // "Book.md" lies outside both subtrees.
  attach_subtree(copied, "Book 2", lists);
  EXPECT_EQ(lists, (ListMap{{"Book", {"Part 1"}},
                            {"Book 2", {"Part 1"}},
                            {"Book 2/Part 1", {"ch.md"}},
                            {"Book/Part 1", {"ch.md"}},
                            {"Book.md", {"y"}}}));

  // Typography records, styles included, round-trip the same way.
  model::Typography typography{{"Book/a.md", {"r", {{model::StyleKind::size, {{0, 4, 2.0}}}}, false}},
                               {"Book 2/b.md", stored("s")}};
  const model::Typography original = typography;
  model::Typography kept;
  copy_subtree(typography, "Book", kept);
  EXPECT_EQ(kept, (model::Typography{{"/a.md", original.at("Book/a.md")}}));
  EXPECT_EQ(typography, original);
  attach_subtree(kept, "Shelf/Book", typography);
  EXPECT_EQ(typography.at("Shelf/Book/a.md"), original.at("Book/a.md"));
}

TEST_F(OrderTags, KeepResolvableDropsTagsOfEntriesThatNoLongerResolve) {
  make_documents({"a.md", "Sub/b.md"});
  fs::create_symlink(library / "a.md", library / "link.md");
  model::TagLists tags{{"", {"r"}},   {"a.md", {"a"}},    {"Sub", {"s"}},  {"gone.md", {"g"}},
                       {".x", {"h"}}, {"link.md", {"l"}}, {"a.md/", {"e"}}};
  // Only entries the resolver accepts keep their tags. A missing entry, a hidden one, a link as
  // the last segment and a trailing slash are dropped.
  keep_resolvable(tags, managed_root, workspace);
  EXPECT_EQ(tags, (model::TagLists{{"", {"r"}}, {"Sub", {"s"}}, {"a.md", {"a"}}}));

  model::TagLists elsewhere{{"a.md", {"a"}}};
  // An unknown root drops every tag.
  keep_resolvable(elsewhere, "unknown", workspace);
  EXPECT_TRUE(elsewhere.empty());
}

// The tags kept are those whose rel the resolver takes, however many there
// are and whatever lies on the way: links at each segment, folders that
// cannot be listed or searched, files standing where a folder should.
TEST_F(OrderTags, KeepResolvableKeepsExactlyWhatResolves) {
  make_documents({"a.md", "Sub/b.md", "Sub/Deep/c.md", "Locked/in.md", "Blind/in.md"});
  testing::write_bytes(library / "\xff.md", "");
  fs::create_directories(folder / "outside");
  testing::write_bytes(folder / "outside/x.md", "");
  fs::create_symlink("a.md", library / "link.md");
  fs::create_symlink("Sub", library / "LinkDir");
  fs::create_symlink("..", library / "Sub/Up");
  fs::create_symlink(folder / "outside", library / "Out");
  fs::create_symlink("nowhere.md", library / "dangling.md");
  // A document whose folder the system can reach, but not the document
  // itself: its path is longer than a path may be.
  const std::string deep_folder = rel_of_path_length(library, PATH_MAX - 100);
  const std::string too_deep = deep_folder + "/" + std::string(150, 'g') + ".md";
  fs::create_directories(library / deep_folder);
  // The document is created relative to a descriptor of its folder, because its full path is too
  // long to pass to the system.
  const int deep = ::open((library / deep_folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(deep, 0);
  ::close(::openat(deep, rel_name(too_deep).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
  // Search without read, and read without search.
  fs::permissions(library / "Locked", fs::perms::owner_write | fs::perms::owner_exec);
  fs::permissions(library / "Blind", fs::perms::owner_read | fs::perms::owner_write);
  // Running as root ignores permission bits, so the "Blind/in.md" expectation is checked only for
  // other users.
  const bool as_root = ::geteuid() == 0;
  struct Case {
    std::string rel;
    bool kept;
    bool permissions_bite = false;
  };
  // Links are followed in the middle of a rel while they stay inside the root, but not as the last
  // segment or out of the root. A folder that can be searched but not read still lets its entries
  // resolve; one that can be read but not searched does not.
  const std::vector<Case> cases{
      {"", true},
      {"a.md", true},
      {"Sub", true},
      {"Sub/Deep", true},
      {"Sub/Deep/c.md", true},
      {"gone.md", false},
      {"Gone/b.md", false},
      {"Sub/gone.md", false},
      {"a.md/x", false},
      {"a.md/", false},
      {".x", false},
      {"/a.md", false},
      {"Sub//b.md", false},
      {"Sub/../a.md", false},
      {"Sub/./b.md", false},
      {"Sub\\b.md", false},
      {"\xff.md", false},
      {"link.md", false},
      {"LinkDir", false},
      {"LinkDir/b.md", true},
      {"LinkDir/Deep/c.md", true},
      {"LinkDir/gone.md", false},
      {"Sub/Up", false},
      {"Sub/Up/a.md", true},
      {"Sub/Up/link.md", false},
      {"Sub/Up/Sub/Up/Sub/b.md", true},
      {"Out/x.md", false},
      {"dangling.md", false},
      {"Locked/in.md", true},
      {"Locked/gone.md", false},
      {"Blind/in.md", false, true},
      {"Blind", true},
      {deep_folder, true},
      {too_deep, false},
  };
  model::TagLists tags;
  for (const Case& row : cases) tags[row.rel] = {"t"};
  keep_resolvable(tags, managed_root, workspace);
  const auto resolver = RootResolver::of(workspace, managed_root);
  ASSERT_THAT(resolver, Succeeds());
  for (const Case& row : cases) {
    SCOPED_TRACE(row.rel);
    // Whatever the table says, what keep_resolvable keeps must agree with RootResolver for the
    // same rel.
    EXPECT_EQ(tags.contains(row.rel), resolver->resolve(row.rel).has_value());
    if (!row.permissions_bite || !as_root) EXPECT_EQ(tags.contains(row.rel), row.kept);
  }
  // Restores the permissions, then removes the over-long document through its folder's descriptor,
  // since its full path is too long to use.
  fs::permissions(library / "Locked", fs::perms::owner_all);
  fs::permissions(library / "Blind", fs::perms::owner_all);
  EXPECT_EQ(::unlinkat(deep, rel_name(too_deep).c_str(), 0), 0);
  ::close(deep);
}

TEST_F(OrderTags, RevertTypographyUndoesOnlyTheNewDocumentsOwnRecord) {
  const std::string empty_revision = text::content_revision("");
  const model::Stored previous{"old", {{model::StyleKind::gap, {{1, 2, 3.0}}}}, false};
  const model::Stored styled{empty_revision, {{model::StyleKind::size, {{0, 1, 2.0}}}}, true};
  struct Case {
    std::string_view name;
    std::optional<model::Stored> in_manifest;
    std::optional<model::Stored> previous;
    std::optional<model::Stored> expected;
  };
  // The "new.md" record is removed only when it matches a fresh document: `empty_revision`, no
  // styles and a title line. `previous`, if given, is then put back. A record differing in any of
  // these is kept, no record means nothing is restored, and "a.md 2" is untouched in every case.
  const Case cases[] = {
      {"removed", stored(empty_revision), std::nullopt, std::nullopt},
      {"previous back", stored(empty_revision), previous, previous},
      {"styled since", styled, previous, styled},
      {"no title line", stored(empty_revision, false), previous, stored(empty_revision, false)},
      {"other revision", stored("other"), previous, stored("other")},
      {"no record", std::nullopt, previous, std::nullopt},
  };
  for (const Case& revert : cases) {
    SCOPED_TRACE(revert.name);
    model::Manifest before;
    before.typography = {{"a.md 2", stored("neighbour")}};
    if (revert.in_manifest) before.typography.emplace("new.md", *revert.in_manifest);
    store(before);
    ASSERT_THAT(revert_typography_entry(root, "new.md", empty_revision, revert.previous), Succeeds());
    model::Typography expected{{"a.md 2", stored("neighbour")}};
    if (revert.expected) expected.emplace("new.md", *revert.expected);
    EXPECT_EQ(manifest().typography, expected);
  }
}

TEST_F(OrderTags, AManifestChangedSinceItsLoadIsNotOverwritten) {
  const std::string theirs = "{\"version\": 1, \"notes\": [\"theirs\"]}";
  // The callback overwrites the file while the manifest is loaded, so the save sees a different
  // revision and refuses.
  auto updated = update_manifest(root, outline_store::RecordChange::adds, [&](model::Manifest& manifest) {
    testing::write_bytes(manifest_file(), theirs);
    manifest.notes.push_back("ours");
  });
  EXPECT_THAT(updated, FailsWith("CONFLICT"));
  EXPECT_EQ(testing::read_bytes(manifest_file()), theirs);
}

TEST_F(OrderTags, AFailedSaveAnswersItsErrorAndKeepsTheFile) {
  make_documents({"a.md"});
  const std::string untouched = testing::read_bytes(manifest_file());
  // The first rename, the one that moves the written temporary file into place, fails.
  testing::ScopedFailure failure(platform::Operation::rename, 1, EIO);
  EXPECT_THAT(set_tag(root, "a.md", "t", TagChange::add),
              FailsWith("failed to persist temporary file: " + errors::io_error_text(EIO)));
  EXPECT_EQ(testing::read_bytes(manifest_file()), untouched);
  // No temporary file is left in ".novel" after the failure.
  EXPECT_EQ(testing::folder_names(library / ".novel"), std::vector<std::string>{"manifest.json"});
}

TEST_F(OrderTags, AnUnreadableManifestEndsTheOperationUnchanged) {
  testing::write_bytes(manifest_file(), "not json");
  // Content that is not JSON is reported as MANIFEST_INVALID and left as it is.
  EXPECT_THAT(set_tag(root, "a.md", "t", TagChange::add), FailsWith("MANIFEST_INVALID"));
  EXPECT_EQ(testing::read_bytes(manifest_file()), "not json");
}

}  // namespace
}  // namespace penwick::library
