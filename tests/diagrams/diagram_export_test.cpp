/*
 * Tests the default export file name built from a diagram name and format, and `write_export`. The
 * write accepts only a name ending in the format's extension, in any case, and replaces an
 * existing regular file in place. It refuses links, folders and read-only files with distinct
 * error texts and leaves them as they were.
 */
#include "diagrams/diagram_export.hpp"

#include "support/test_support.hpp"

namespace penwick::diagrams {
namespace {

using model::DiagramFormat;
using testing::FailsWith;
using testing::Succeeds;

// The CRLF and the non-ASCII text show that the bytes reach the file exactly as given.
constexpr std::string_view svg = "<svg xmlns=\"http://www.w3.org/2000/svg\">\r\n<text>第一章</text>\n</svg>";

TEST(DiagramExport, TheDefaultNameIsTheSafeStemWithTheFormatsExtension) {
  const struct {
    std::string_view name;
    DiagramFormat format;
    std::string_view file_name;
  } cases[] = {
      {"第一章/草稿", DiagramFormat::svg, "第一章 草稿.svg"},
      {"", DiagramFormat::opml, "无题.opml"},
      {"Plot: part 1?", DiagramFormat::mm, "Plot  part 1.mm"},
  };
  // The cases show that a slash becomes a space, that an empty name gets a fixed stem, and that
  // the colon and trailing question mark of the third name leave two spaces and no trailing mark.
  for (const auto& [name, format, file_name] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(default_export_name(name, format), file_name);
  }
}

class WriteExport : public ::testing::Test {
 protected:
  testing::TempFolder folder;
};

TEST_F(WriteExport, TheChosenNameMustEndInTheFormatsExtensionInAnyCase) {
  const struct {
    std::string_view name;
    DiagramFormat format;
    bool accepted;
  } cases[] = {
      {"map.svg", DiagramFormat::svg, true},    {"MAP.SVG", DiagramFormat::svg, true},
      {"map.OpMl", DiagramFormat::opml, true},  {"map.mm", DiagramFormat::mm, true},
      {"map.txt", DiagramFormat::svg, false},   {"map", DiagramFormat::svg, false},
      {".svg", DiagramFormat::svg, false},      {"map.svg.", DiagramFormat::svg, false},
      {"other.mm", DiagramFormat::opml, false}, {"map.\xFF", DiagramFormat::mm, false},
  };
  // A bare extension with no stem, a trailing dot, another format's extension and a non-UTF-8 byte
  // are all refused.
  for (const auto& [name, format, accepted] : cases) {
    SCOPED_TRACE(name);
    const fs::path chosen = folder.path() / name;
    const auto written = write_export(chosen, format, svg);
    if (accepted) {
      EXPECT_THAT(written, Succeeds());
      EXPECT_EQ(testing::read_bytes(chosen), svg);
    } else {
      EXPECT_THAT(written, FailsWith("MAP_EXTENSION"));
      // A refused name leaves nothing at the path, not even a link.
      EXPECT_FALSE(fs::exists(fs::symlink_status(chosen)));
    }
  }
}

TEST_F(WriteExport, AnExistingFileIsReplacedWhileALinkOrFolderIsLeftAlone) {
  const fs::path chosen = folder / "map.opml";
  testing::write_bytes(chosen, "older map");
  ASSERT_THAT(write_export(chosen, DiagramFormat::opml, "<opml/>"), Succeeds());
  EXPECT_EQ(testing::read_bytes(chosen), "<opml/>");
  // The folder holds only the one file, so the replacement leaves no stray file behind.
  EXPECT_EQ(testing::folder_names(folder.path()), std::vector<std::string>{"map.opml"});

  const fs::path link = folder / "link.opml";
  fs::create_symlink(chosen, link);
  // The link is refused and left in place, and its target keeps the earlier content.
  EXPECT_THAT(write_export(link, DiagramFormat::opml, "new"), FailsWith("请选择普通文稿文件"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(testing::read_bytes(chosen), "<opml/>");

  fs::create_directory(folder / "maps.svg");
  // A folder with the extension's name fails with the OS error, and nothing is written inside it.
  EXPECT_THAT(write_export(folder / "maps.svg", DiagramFormat::svg, svg), FailsWith("Invalid argument (os error 22)"));
  EXPECT_TRUE(fs::is_empty(folder / "maps.svg"));
}

TEST_F(WriteExport, AReadOnlyFileIsKept) {
  const fs::path chosen = folder / "map.mm";
  testing::write_bytes(chosen, "<map/>");
  fs::permissions(chosen, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The read-only file is refused with its own code, and its content is unchanged.
  EXPECT_THAT(write_export(chosen, DiagramFormat::mm, "<map version=\"1\"/>"), FailsWith("READ_ONLY"));
  EXPECT_EQ(testing::read_bytes(chosen), "<map/>");
  // Writing what the file already holds changes nothing and is no failure.
  EXPECT_THAT(write_export(chosen, DiagramFormat::mm, "<map/>"), Succeeds());
}

}  // namespace
}  // namespace penwick::diagrams
