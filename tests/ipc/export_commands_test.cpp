/*
 * Runs the export_text command against a recording dialog, then checks the dialog's title,
 * suggested name and filter, the exported bytes, and each refusal. An export names an item, a
 * format and a language flag. The item is a document or a folder, or the whole library when rel is
 * empty, and the format is md, txt, doc or pdf. The dialog's answer gives the target; no answer
 * means cancelled, and the command replies false. Exported text joins documents on lines of their
 * own and drops byte-order marks and carriage returns. doc output is a package, and the tests
 * search its word/document.xml part.
 */
#include "ipc/export_commands.hpp"

#include <sys/stat.h>

#include "command_fixture.hpp"
#include "recording_dialogs.hpp"
#include "support/package_files.hpp"
#include "text/revision.hpp"

namespace penwick::ipc {
namespace {

class ExportText : public CommandFixture {
 protected:
  // Records each dialog request and answers with whatever answer holds; each export sets answer
  // first.
  RecordingDialogs recording;
  // A second App over the fixture's writer, pool and preview, whose dialogs are the recording
  // ones.
  App export_app{writer, recording, pool, preview};
  // Exports are written into this folder, which the tests list to show what appeared.
  fs::path out = folder / "out";

  void SetUp() override {
    load();
    fs::create_directories(out);
  }

  // Exports `rel` to `target` (none: the dialog is cancelled).
  Reply export_to(std::string_view rel, std::string_view format, std::optional<fs::path> target, bool en = false) {
    // nullopt makes the dialog answer as cancelled.
    recording.answer = std::move(target);
    // The task runs run_export_text on export_app with arguments built here as JSON.
    return run_command_task(export_app, Command{"export_text", run_export_text},
                            R"({"at":)" + item(rel) + R"(,"format":")" + std::string(format) + R"(","en":)" +
                                (en ? "true" : "false") + "}");
  }

  // The exported file's bytes, or the error answered.
  std::string exported(std::string_view rel, std::string_view format) {
    const fs::path target = out / ("export." + std::string(format));
    // Removing the target first keeps a file from an earlier call from passing as this export's
    // output.
    fs::remove(target);
    const Reply reply = export_to(rel, format, target);
    // Any reply other than true becomes text with an "error: " prefix, so a failing comparison
    // shows the reason.
    if (reply != json_reply("true")) return "error: " + reply.body;
    return testing::read_bytes(target);
  }

  std::string document_part(std::string_view rel) {
    // Only the package's main document part is returned for searching.
    return testing::PackageFile(exported(rel, "doc")).part("word/document.xml");
  }

  void store_record(std::string_view rel, std::string_view revision, std::string_view styles) {
    // Writes a manifest whose typography entry gives styles for one document at a stated revision,
    // with the title line on. The Word test below shows that the styles apply only when that
    // revision matches the document.
    write(".novel/manifest.json", R"({"version":1,"order":{},"trash":{},"typography":{")" + std::string(rel) +
                                      R"(":{"revision":")" + std::string(revision) + R"(","styles":)" +
                                      std::string(styles) + R"(,"titleLine":true}},"notes":[],"tags":{}})");
  }
};

TEST_F(ExportText, DialogOffersTheScopesNameAndOneFilter) {
  write("卷一/第一章.md", "x");
  struct Case {
    std::string_view rel;
    std::string_view format;
    bool en;
    std::string_view title;
    std::string_view name;
    std::string_view extension;
  };
  // A document keeps its stem with the format's extension, where doc becomes docx. A folder takes
  // its own name. The library takes a name that depends on en.
  const Case cases[] = {
      {"卷一/第一章.md", "md", false, "导出", "第一章.md", "md"},
      {"卷一/第一章.md", "txt", false, "导出", "第一章.txt", "txt"},
      {"卷一/第一章.md", "doc", false, "导出", "第一章.docx", "docx"},
      {"卷一", "pdf", true, "Export", "卷一.pdf", "pdf"},
      {"", "doc", true, "Export", "Library.docx", "docx"},
      {"", "doc", false, "导出", "文稿箱.docx", "docx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rel) + " " + std::string(c.format));
    recording.requests.clear();
    // Every case cancels, so each reply is false, and the final check shows out stayed empty.
    EXPECT_EQ(export_to(c.rel, c.format, std::nullopt, c.en), json_reply("false"));
    ASSERT_EQ(recording.requests.size(), 1u);
    EXPECT_EQ(recording.requests[0].title, c.title);
    EXPECT_EQ(recording.requests[0].suggested_name, c.name);
    EXPECT_EQ(recording.requests[0].filter.name, c.extension);
    // The filter offers exactly one extension, named as the extension itself.
    EXPECT_EQ(recording.requests[0].filter.extensions, std::vector<std::string>{std::string(c.extension)});
  }
  EXPECT_TRUE(testing::folder_names(out).empty());
}

TEST_F(ExportText, JoinsDocumentsOnLinesOfTheirOwnWithoutMarksOrCarriageReturns) {
  write("A/1.md", "A");
  write("A/2.md", "B\n");
  write("B/1.md", "A\n");
  write("B/2.md", "B");
  write("C/1.md", "\xEF\xBB\xBF# 标题\r\n正文\r");
  // "A" gets a line end so that B starts its own line. "B\n" keeps its one end. Folder B ends
  // without one because its last document had none.
  EXPECT_EQ(exported("A", "md"), "A\nB\n");
  EXPECT_EQ(exported("B", "md"), "A\nB");
  // The mark is dropped, and the CRLF and the lone trailing CR each become "\n".
  EXPECT_EQ(exported("C/1.md", "md"), "# 标题\n正文\n");
  // txt also drops the heading mark, so "# 标题" loses its "# ".
  EXPECT_EQ(exported("C/1.md", "txt"), "标题\n正文\n");
  const std::string document = document_part("C/1.md");
  EXPECT_NE(document.find(R"(<w:pStyle w:val="Heading1"/>)"), std::string::npos);
  EXPECT_EQ(document.find("\xEF\xBB\xBF"), std::string::npos);
  // The Word part carries neither the mark nor a carriage return.
  EXPECT_EQ(document.find('\r'), std::string::npos);
}

TEST_F(ExportText, TextDropsOnlyHeadingMarks) {
  write("a.md", "## 第一章 风起\n#标签\n    # code\n**bold**\n```\n# in fence\n```\n");
  // A "#" is removed only when a space follows it at a line's start, and this holds even inside a
  // fence. "#标签", the indented line and the bold marks stay as written.
  EXPECT_EQ(exported("a.md", "txt"), "第一章 风起\n#标签\n    # code\n**bold**\n```\nin fence\n```\n");
}

TEST_F(ExportText, WordTakesTitleLinesAlwaysAndBandsOnlyOfTheirOwnRevision) {
  write("book/1.md", "序");
  write("book/2.md", "第二章\n正文");
  const std::string title = R"(<w:pStyle w:val="Title"/>)";
  // The band's value 30 appears here as 45, so this string finds the sized run.
  const std::string sized = R"(<w:sz w:val="45"/>)";

  // The record names the revision of "old", which does not match the document's bytes.
  store_record("book/2.md", text::content_revision("old"), R"({"size":[{"from":0,"to":1,"value":30}]})");
  std::string document = document_part("book");
  // The second document begins at 2, after "序" and the "\n" added after it.
  EXPECT_NE(document.find(title), std::string::npos);
  // The stale record's size band is ignored, while the title line is styled anyway.
  EXPECT_EQ(document.find(sized), std::string::npos);

  // The record now names the document's current revision, so its band from 0 to 1 is applied.
  store_record("book/2.md", text::content_revision("第二章\n正文"), R"({"size":[{"from":0,"to":1,"value":30}]})");
  document = document_part("book");
  const std::size_t second = document.find(title);
  ASSERT_NE(second, std::string::npos);
  // The sized run comes after the first Title style, never before it.
  EXPECT_GT(document.find(sized), second);
}

TEST_F(ExportText, PdfIsDeclinedAfterTheDialogAndWritesNothing) {
  write("a.md", "x");
  // The dialog opens and its target is chosen before pdf is refused with a pointer to printing.
  EXPECT_EQ(export_to("a.md", "pdf", out / "a.pdf"), error_reply("Use Print to PDF on this platform"));
  EXPECT_EQ(recording.requests.size(), 1u);
  EXPECT_TRUE(testing::folder_names(out).empty());
}

TEST_F(ExportText, RefusalsWriteNothing) {
  write("a.md", "mine");
  // This folder holds only a subfolder, so it has no documents to export.
  fs::create_directories(library / "empty" / "sub");
  testing::write_bytes(out / "real.md", "kept");
  fs::create_symlink(out / "real.md", out / "link.md");
  // A symbolic link and a named pipe stand for targets that are not regular files.
  ASSERT_EQ(::mkfifo((out / "fifo.md").c_str(), 0644), 0);
  struct Case {
    std::string_view name;
    std::string_view rel;
    fs::path target;
    std::string_view error_start;
  };
  // The last path is "/", which has no file name.
  const Case cases[] = {
      {"a folder without documents", "empty", out / "x.md", "EMPTY_FOLDER"},
      {"the exported document itself", "a.md", library / "a.md", "EXPORT_SOURCE"},
      {"the document through another path", "a.md", library / "empty" / ".." / "a.md", "EXPORT_SOURCE"},
      {"a symbolic link", "a.md", out / "link.md", "请选择普通文稿文件"},
      {"a special file", "a.md", out / "fifo.md", "请选择普通文稿文件"},
      {"a folder", "a.md", out, "Invalid argument"},
      {"a missing folder", "a.md", out / "missing" / "x.md", "No such file or directory"},
      {"no file name", "a.md", "/", "INVALID_PATH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recording.requests.clear();
    const Reply reply = export_to(c.rel, "md", c.target);
    EXPECT_EQ(reply.form, Reply::Form::error);
    EXPECT_TRUE(reply.body.starts_with(c.error_start)) << reply.body;
    // The empty-folder check runs before any dialog opens; every other refusal comes after it.
    EXPECT_EQ(recording.requests.size(), c.error_start == "EMPTY_FOLDER" ? 0u : 1u);
  }
  EXPECT_EQ(testing::read_bytes(library / "a.md"), "mine");
  EXPECT_EQ(testing::read_bytes(out / "real.md"), "kept");
  // Nothing was added to out, and the link's real file keeps its bytes.
  EXPECT_EQ(testing::folder_names(out), (std::vector<std::string>{"fifo.md", "link.md", "real.md"}));
}

TEST_F(ExportText, ReplacesAnExistingFileWholeOrNotAtAll) {
  write("a.md", "new text");
  testing::write_bytes(out / "old.md", "old text");
  {
    // The first rename fails with EIO while this is in scope, so the finished file cannot be put
    // in place.
    const testing::ScopedFailure failing_rename(platform::Operation::rename, 1, EIO);
    EXPECT_EQ(export_to("a.md", "md", out / "old.md").form, Reply::Form::error);
  }
  // Neither a partial file nor a temporary one is left, and the old file keeps its bytes.
  EXPECT_EQ(testing::folder_names(out), std::vector<std::string>{"old.md"});
  EXPECT_EQ(testing::read_bytes(out / "old.md"), "old text");
  // Once renames work again, the same target is replaced whole.
  EXPECT_EQ(export_to("a.md", "md", out / "old.md"), json_reply("true"));
  EXPECT_EQ(testing::read_bytes(out / "old.md"), "new text");
  EXPECT_EQ(export_to("a.md", "md", out / "new.md"), json_reply("true"));
  EXPECT_EQ(testing::read_bytes(out / "new.md"), "new text");
}

}  // namespace
}  // namespace penwick::ipc
