/*
 * Tests the import commands, which turn files from outside the library into Markdown documents in
 * a target folder and answer the new selection and tree. Each test writes source files beside the
 * library with the fixture's source helper. It then calls import_paths, import_files or the
 * command dispatcher, and checks the selected rel and the names left in the library. The cases
 * cover naming, conversion of each format, and the order of failures: all files are converted
 * before the target is checked, a conversion failure creates nothing, and a failed creation keeps
 * the documents made before it.
 */
#include "ipc/import_commands.hpp"

#include "command_fixture.hpp"
#include "recording_dialogs.hpp"
#include "support/pdf_maker.hpp"
#include "support/zip_builder.hpp"

namespace penwick::ipc {
namespace {

using testing::FailsWith;

class Import : public CommandFixture {
 protected:
  // Sources live here, apart from the library, so library listings show only what an import
  // created.
  fs::path outside = folder / "outside";

  void SetUp() override {
    load();
    fs::create_directories(outside);
  }

  // Calling this again with a name already used overwrites that file, so each loop pass can
  // rebuild the same good sources.
  fs::path source(std::string_view name, std::string_view bytes = "text\n") {
    testing::write_bytes(outside / name, bytes);
    return outside / name;
  }

  // The rel of the selected document, or the error.
  std::string selected(const Imported& imported) {
    // Keeps three outcomes apart: a failed import, a cancelled one (a null answer), and an answer
    // that has no selection.
    if (!imported) return "error: " + imported.error();
    if (!*imported) return "null";
    return (*imported)->selection ? (*imported)->selection->rel : "no selection";
  }
};

TEST_F(Import, NamesDocumentsAfterTheirFilesMadeSafeAndFree) {
  struct Case {
    std::vector<const char*> files;
    std::vector<const char*> already_there;
    std::vector<std::string> names;  // the folder afterwards
    std::string selection;           // the last file's document
  };
  const std::vector<Case> cases{
      {{"a:b?.txt"}, {}, {"a b.md"}, "a b.md"},
      {{"???.txt"}, {}, {"无题.md"}, "无题.md"},
      {{"Chapter.TXT", "Notes.Markdown"}, {}, {"Chapter.md", "Notes.md"}, "Notes.md"},
      {{"a.md", "a.txt"}, {}, {"a 2.md", "a.md"}, "a 2.md"},
      {{"a.md", "a.txt"}, {"a.md"}, {"a 2.md", "a 3.md", "a.md"}, "a 3.md"},
  };
  int number = 0;
  for (const Case& c : cases) {
    // Each case gets its own folder, so names from earlier cases cannot collide with it.
    const std::string rel = "case " + std::to_string(++number);
    SCOPED_TRACE(rel);
    fs::create_directories(library / rel);
    for (const char* name : c.already_there) write(rel + "/" + name, "");
    std::vector<fs::path> paths;
    for (const char* name : c.files) paths.push_back(source(name));
    const auto imported = import_paths(writer, {"managed", rel}, paths);
    EXPECT_EQ(selected(imported), rel + "/" + c.selection);
    EXPECT_EQ(testing::folder_names(library / rel), c.names);
  }
}

TEST_F(Import, ConvertsEachFormatAndKeepsTextAsStored) {
  const std::string body = R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>第一章</w:t></w:r></w:p>)"
                           R"(<w:p><w:r><w:t>正文</w:t></w:r></w:p>)";
  const std::vector<fs::path> paths{
      source("bom.txt", "\xEF\xBB\xBFline\r\nnext\r\n"), source("empty.md", ""),
      source("word.docx", testing::word_container(body)), source("empty.docx", testing::word_container("")),
      source("scan.pdf", testing::make_pdf({{{"Page one"}}, {{"Page two"}}}))};
  const auto imported = import_paths(writer, {"managed", ""}, paths);
  ASSERT_EQ(selected(imported), "scan.md");
  // Text is stored byte for byte: the BOM and the CRLF endings survive.
  EXPECT_EQ(testing::read_bytes(library / "bom.md"), "\xEF\xBB\xBFline\r\nnext\r\n");
  EXPECT_EQ(testing::read_bytes(library / "empty.md"), "");
  // A Heading1 paragraph becomes a "# " heading, and paragraphs join with a single newline.
  EXPECT_EQ(testing::read_bytes(library / "word.md"), "# 第一章\n正文");
  // The empty Word file wants empty.md, which the same import already took, so it is numbered.
  EXPECT_EQ(testing::read_bytes(library / "empty 2.md"), "");
  // PDF pages join with a blank line.
  EXPECT_EQ(testing::read_bytes(library / "scan.md"), "Page one\n\nPage two");
  // The answer's tree already holds the new documents.
  const auto& nodes = (*imported)->tree.roots.front().nodes;
  EXPECT_TRUE(std::ranges::any_of(nodes, [](const model::Node& node) { return node.rel == "scan.md"; }));
}

TEST_F(Import, AFileThatCannotBeConvertedCreatesNothing) {
  fs::create_directories(outside / "folder");
  fs::create_directories(outside / "folder.md");
  // A folder without an extension is refused as IMPORT_FORMAT, while one named folder.md fails
  // with an OS error instead. ".md" has an empty stem, and "bytes.txt" is not valid UTF-8.
  const std::vector<std::pair<fs::path, std::string>> cases{
      {source("old.doc"), "IMPORT_FORMAT"},
      {outside / "folder", "IMPORT_FORMAT"},
      {source(".md"), "IMPORT_FORMAT"},
      {source("bytes.txt", "ok \xFF\xFE"), "IMPORT_FORMAT"},
      {outside / "folder.md", "Invalid argument (os error 22)"},
      {outside / "gone.md", "No such file or directory (os error 2)"},
      {source("text.pdf", "not a PDF\n"), "PDF_READ"},
      {source("text.docx", "not a Word document\n"), "Invalid DOCX container"},
  };
  for (const auto& [bad, error] : cases) {
    SCOPED_TRACE(bad.filename().string());
    // The bad file sits third of five, so the two before it would already exist if creation began
    // before every file was converted.
    const std::vector<fs::path> paths{source("one.md"), source("two.txt"), bad, source("four.md"), source("five.md")};
    EXPECT_THAT(import_paths(writer, {"managed", ""}, paths), FailsWith(error));
    EXPECT_EQ(testing::folder_names(library), std::vector<std::string>{".novel"});
  }
}

TEST_F(Import, ConvertsEverythingBeforeLookingAtTheTarget) {
  write("doc.md", "a document, not a folder");
  const std::vector<fs::path> good{source("one.md"), source("two.md"), source("three.md")};
  std::vector<fs::path> third_bad = good;
  third_bad[2] = source("three.doc");
  // doc.md is a document, yet the error is IMPORT_FORMAT and not NOT_FOLDER, because every file is
  // converted before the target is looked at.
  EXPECT_THAT(import_paths(writer, {"managed", "doc.md"}, third_bad), FailsWith("IMPORT_FORMAT"));
  EXPECT_THAT(import_paths(writer, {"managed", "doc.md"}, good), FailsWith("NOT_FOLDER"));
  EXPECT_THAT(import_paths(writer, {"nowhere", ""}, good), FailsWith("UNKNOWN_ROOT"));
  EXPECT_EQ(testing::folder_names(library), (std::vector<std::string>{".novel", "doc.md"}));
}

TEST_F(Import, KeepsTheDocumentsMadeBeforeAFailedCreation) {
  std::string long_stem;
  // Each emoji is four bytes in UTF-8, so 51 of them make a 204-byte stem, which creation refuses.
  for (int i = 0; i < 51; ++i) long_stem += "\U0001F600";  // 204 bytes: too long a name
  const std::vector<fs::path> paths{source("first.md"), source(long_stem + ".md")};
  EXPECT_THAT(import_paths(writer, {"managed", ""}, paths), FailsWith("INVALID_NAME"));
  // Nothing is rolled back here: first.md stays, unlike after a conversion failure.
  EXPECT_EQ(testing::folder_names(library), (std::vector<std::string>{".novel", "first.md"}));
}

TEST_F(Import, ImportFilesAsksTheOpenDialogInTheWritersLanguage) {
  RecordingDialogs recording;
  // Each case gives the format, the English flag, the expected dialog title and the filter's
  // extensions.
  const std::vector<std::tuple<model::Format, bool, std::string, std::vector<std::string>>> cases{
      {model::Format::md, false, "导入文稿", {"md", "markdown"}},
      {model::Format::txt, true, "Import manuscripts", {"txt"}},
      {model::Format::doc, false, "导入文稿", {"docx", "doc"}},
      {model::Format::pdf, true, "Import manuscripts", {"pdf"}},
  };
  for (const auto& [format, en, title, extensions] : cases) {
    // Cancelled: null, and `dir` is never looked at.
    EXPECT_EQ(selected(import_files(writer, recording, {"nowhere", "x"}, format, en)), "null");
    EXPECT_EQ(recording.requests.back().title, title);
    EXPECT_EQ(recording.requests.back().filter.name, "Manuscript");
    EXPECT_EQ(recording.requests.back().filter.extensions, extensions);
  }
  // With a file chosen, the dialog answers it, so the import goes ahead and selects its document.
  recording.chosen = {source("chosen.txt")};
  EXPECT_EQ(selected(import_files(writer, recording, {"managed", ""}, model::Format::txt, true)), "chosen.md");
}

TEST_F(Import, CommandsAnswerTheOutcomeOrNull) {
  dialogs.answer_next({source("picked.md")});
  const Reply picked = call("import_files", R"({"dir":{"root":"managed","rel":""},"format":"md","en":false})");
  ASSERT_EQ(picked.form, Reply::Form::json) << picked.body;
  EXPECT_THAT(picked.body, ::testing::EndsWith(R"("selection":{"root":"managed","rel":"picked.md"}})"));
  // The seeded answer was used by the first call, so this identical call sees a cancel and answers
  // null.
  EXPECT_EQ(call("import_files", R"({"dir":{"root":"managed","rel":""},"format":"md","en":false})").body, "null");

  const std::string nowhere = R"({"dir":{"root":"nowhere","rel":""},"en":true})";
  // With nothing dropped, the answer is null, and the unknown root is never resolved.
  EXPECT_EQ(call("collect_drop", nowhere).body, "null");
  **writer.dropped.lock() = {source("dropped 1.md"), source("dropped 2.md")};
  const Reply dropped = call("collect_drop", R"({"dir":{"root":"managed","rel":""},"en":true})");
  EXPECT_THAT(dropped.body, ::testing::EndsWith(R"("selection":{"root":"managed","rel":"dropped 2.md"}})"));
  // Collecting empties the shared drop list, so the next call answers null again.
  EXPECT_TRUE((**writer.dropped.lock()).empty());
  EXPECT_EQ(call("collect_drop", nowhere).body, "null");
  // Leaving out en is an argument error rather than null, even though the drop list is empty.
  EXPECT_EQ(call("collect_drop", R"({"dir":{"root":"managed","rel":""}})").body,
            "invalid args `en` for command `collect_drop`: command collect_drop missing required key en");
}

}  // namespace
}  // namespace penwick::ipc
