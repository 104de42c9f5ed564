/*
 * Tests creating documents, folders and drafts under the managed root of a `TwoRoots` fixture.
 * Default names take the next free number, and given names are trimmed, made safe or refused. New
 * documents gain a typography record in the manifest, while folders and drafts leave the manifest
 * bytes as they were. Failures come from `ScopedFailure` or `platform::inject_failure`: the nth
 * call of one platform operation fails with the given errno. Each failure must leave the library
 * as it was, or leave exactly the manifest state the test names.
 */
#include <cerrno>

#include "entries/entries.hpp"
#include "errors/errors.hpp"
#include "support/test_support.hpp"
#include "text/revision.hpp"
#include "two_roots.hpp"

namespace penwick::entries {
namespace {

using platform::Operation;
using testing::FailsStartingWith;
using testing::FailsWith;
using testing::ScopedFailure;
using testing::Succeeds;

// The record each new document is expected to get: the revision of empty content, no styles, and
// `title_line` true.
const model::Stored new_record{.revision = text::content_revision(""), .styles = {}, .title_line = true};

class CreateEntries : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  TwoRoots roots{folder.path()};
  // The managed root's top folder, given as an empty relative path.
  model::Item top{"managed", ""};
};

// The first default-named document takes the plain name, so the second gets " 2" before the
// extension. The English default shows that the name comes from the constant passed in, not from
// the folder.
TEST_F(CreateEntries, NewDocumentsTakeTheDefaultNameTheNextFreeNumberAndTheirRecord) {
  auto first = create_document(roots.workspace, top, untitled_document_zh);
  auto second = create_document(roots.workspace, top, untitled_document_zh);
  roots.make_folder("managed", "Book");
  auto english = create_document(roots.workspace, {"managed", "Book"}, untitled_document_en);

  ASSERT_THAT(first, Succeeds());
  ASSERT_THAT(second, Succeeds());
  ASSERT_THAT(english, Succeeds());
  EXPECT_EQ(*first, (model::Item{"managed", "无标题文稿.md"}));
  EXPECT_EQ(*second, (model::Item{"managed", "无标题文稿 2.md"}));
  EXPECT_EQ(*english, (model::Item{"managed", "Book/Untitled.md"}));
  // New documents are empty files.
  EXPECT_EQ(testing::read_bytes(roots.library / "无标题文稿 2.md"), "");
  EXPECT_EQ(testing::read_bytes(roots.library / "Book/Untitled.md"), "");

  const model::Manifest manifest = roots.manifest("managed");
  EXPECT_EQ(manifest.typography, (model::Typography{{"Book/Untitled.md", new_record},
                                                    {"无标题文稿 2.md", new_record},
                                                    {"无标题文稿.md", new_record}}));
  // New entries stay unlisted until something places them.
  EXPECT_TRUE(manifest.order.empty());
  // Nothing staged stays behind.
  EXPECT_EQ(testing::folder_names(roots.library),
            (std::vector<std::string>{".novel", "Book", "无标题文稿 2.md", "无标题文稿.md"}));
}

// "  Notes \t" is trimmed to "Notes", which is taken, so it becomes "Notes 2". "Draft" gets ".md"
// appended and "Draft.md" exists, so it becomes "Draft 2.md". For a draft, "a/b:c" has its
// separators turned into spaces, while `create_entry` refuses "a/b" in the next test.
TEST_F(CreateEntries, NewFoldersAndDraftsTakeCheckedFreeNamesAndLeaveTheManifestAlone) {
  roots.make_folder("managed", "Notes");
  roots.write("managed", "Draft.md", "old");
  // The manifest bytes are kept to prove that folders and drafts never rewrite them.
  const std::string manifest_before = testing::read_bytes(roots.library / ".novel/manifest.json");

  auto folder_item = create_entry(roots.workspace, top, "  Notes \t", std::nullopt);
  // The draft's bytes, including the leading marker bytes and the CR and CRLF line ends, must be
  // written unchanged.
  auto plain_draft = create_draft(roots.workspace, top, "Draft", "\xEF\xBB\xBFone\r\ntwo\r");
  auto odd_draft = create_draft(roots.workspace, top, "a/b:c", "x");

  ASSERT_THAT(folder_item, Succeeds());
  EXPECT_EQ(*folder_item, (model::Item{"managed", "Notes 2"}));
  EXPECT_TRUE(fs::is_directory(roots.library / "Notes 2"));
  ASSERT_THAT(plain_draft, Succeeds());
  EXPECT_EQ(*plain_draft, (model::Item{"managed", "Draft 2.md"}));
  EXPECT_EQ(testing::read_bytes(roots.library / "Draft 2.md"), "\xEF\xBB\xBFone\r\ntwo\r");
  ASSERT_THAT(odd_draft, Succeeds());
  EXPECT_EQ(*odd_draft, (model::Item{"managed", "a b c.md"}));
  EXPECT_EQ(testing::read_bytes(roots.library / "a b c.md"), "x");
  EXPECT_EQ(testing::read_bytes(roots.library / "Draft.md"), "old");
  EXPECT_EQ(testing::read_bytes(roots.library / ".novel/manifest.json"), manifest_before);
}

TEST_F(CreateEntries, RefusesBadNamesAndFoldersThatAreNone) {
  roots.write("managed", "Doc.md", "text");
  const Snapshot before = snapshot(roots.library);
  const model::Item document{"managed", "Doc.md"};
  // A document given as the parent folder is refused with NOT_FOLDER by all three creators.
  EXPECT_THAT(create_document(roots.workspace, document, untitled_document_en), FailsWith("NOT_FOLDER"));
  EXPECT_THAT(create_entry(roots.workspace, document, "x", std::nullopt), FailsWith("NOT_FOLDER"));
  EXPECT_THAT(create_draft(roots.workspace, document, "x", ""), FailsWith("NOT_FOLDER"));
  // A parent folder that does not exist surfaces the OS error text.
  EXPECT_THAT(create_entry(roots.workspace, {"managed", "Gone"}, "x", std::nullopt),
              FailsStartingWith("No such file or directory"));
  // A root name the workspace does not know is refused with UNKNOWN_ROOT.
  EXPECT_THAT(create_entry(roots.workspace, {"elsewhere", ""}, "x", std::nullopt), FailsWith("UNKNOWN_ROOT"));

  // A 201-byte name is refused, so the length limit lies below 201.
  const std::string too_long(201, 'n');
  const struct {
    std::string_view name;
    std::string_view error;
  } cases[] = {
      {" \t ", "INVALID_NAME"},     {"a/b", "INVALID_NAME"}, {std::string_view("x\0y", 3), "INVALID_PATH"},
      {".hidden", "INVALID_PATH"},  {"a:b", "INVALID_PATH"}, {"a\\b", "INVALID_PATH"},
      {too_long, "INVALID_NAME"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(create_entry(roots.workspace, top, c.name, std::nullopt), FailsWith(c.error));
    EXPECT_THAT(create_document(roots.workspace, top, c.name), FailsWith(c.error));
  }
  // The whole library compares equal, so no refused call left any file behind.
  EXPECT_EQ(snapshot(roots.library), before);
}

// The document's name is free when looked at, but taken when the file is to
// be put in place: the record goes back to what it was.
TEST_F(CreateEntries, ADocumentThatCannotBePutInPlaceTakesItsRecordBack) {
  // A stale record already sits under the name, so creation must overwrite it and, on failure, put
  // it back.
  model::Manifest manifest;
  const model::Stored stale{.revision = "r", .styles = {}, .title_line = false};
  manifest.typography["Untitled.md"] = stale;
  roots.store_manifest("managed", manifest);

  {
    // The first rename replaces the manifest, the second places the document.
    ScopedFailure taken(Operation::rename, 2, EEXIST);
    EXPECT_THAT(create_document(roots.workspace, top, "Untitled.md"), FailsWith(errors::io_error_text(EEXIST)));
  }
  // After the failed placement the stale record is back and no document file exists.
  EXPECT_EQ(roots.manifest("managed").typography, (model::Typography{{"Untitled.md", stale}}));
  EXPECT_EQ(testing::folder_names(roots.library), std::vector<std::string>{".novel"});

  {
    // The placement fails, and so does saving the record taken back.
    // Temporary files: the document's, the manifest's, the manifest's again.
    ScopedFailure taken(Operation::rename, 2, EEXIST);
    // The third temporary file belongs to saving the restored record. The answer then carries EIO
    // instead of EEXIST, and the manifest keeps the new document's record although no file was
    // placed.
    platform::inject_failure(Operation::create_file, 3, EIO);
    EXPECT_THAT(create_document(roots.workspace, top, "Untitled.md"),
                FailsStartingWith(errors::io_error_text(EIO) + " at path"));
  }
  EXPECT_EQ(roots.manifest("managed").typography, (model::Typography{{"Untitled.md", new_record}}));
  EXPECT_EQ(testing::folder_names(roots.library), std::vector<std::string>{".novel"});
}

// The cases follow the order of calls: create the empty file, sync it, write the manifest's new
// bytes, rename them into place. Every case must leave the library snapshot unchanged.
TEST_F(CreateEntries, ANewDocumentIsNotCreatedWhenItsFileOrRecordFails) {
  const Snapshot before = snapshot(roots.library);
  const struct {
    Operation operation;
    int nth_call;
    std::string_view error_start;
  } cases[] = {
      {Operation::create_file, 1, "Input/output error (os error 5) at path \""},  // the empty file
      {Operation::sync, 1, "Input/output error (os error 5)"},                    // syncing it
      {Operation::create_file, 2, "Input/output error (os error 5) at path \""},  // the manifest's new bytes
      {Operation::rename, 1, "failed to persist temporary file: Input/output"},  // replacing the manifest
  };
  for (const auto& c : cases) {
    // The trace key is the operation's value times 100 plus the call number, so operation 3 on
    // call 1 reads 301.
    SCOPED_TRACE(static_cast<int>(c.operation) * 100 + c.nth_call);
    ScopedFailure failure(c.operation, c.nth_call, EIO);
    EXPECT_THAT(create_document(roots.workspace, top, "New.md"), FailsStartingWith(c.error_start));
    EXPECT_EQ(snapshot(roots.library), before);
  }

  // An unparseable manifest fails with MANIFEST_INVALID, and no document file is left behind.
  roots.write("managed", ".novel/manifest.json", "{");
  EXPECT_THAT(create_document(roots.workspace, top, "New.md"), FailsWith("MANIFEST_INVALID"));
  EXPECT_EQ(testing::folder_names(roots.library), std::vector<std::string>{".novel"});
}

}  // namespace
}  // namespace penwick::entries
