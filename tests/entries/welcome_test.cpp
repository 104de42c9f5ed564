/*
 * Tests ensure_welcome_letter. On a first start it writes the stock letter into the library root,
 * records its name in the workspace settings and answers it as the item to select. On later starts
 * it finds the recorded file again, upgrades an untouched earlier letter in place, and otherwise
 * selects nothing. The fixture gives each test a fresh two-root library, and stored_welcome_file
 * reads the settings back from the saved workspace file to tell saved state from in-memory state.
 * Injected write failures show where nothing is written.
 */
#include "entries/welcome.hpp"

#include <cerrno>

#include "errors/errors.hpp"
#include "support/test_support.hpp"
#include "text/revision.hpp"
#include "two_roots.hpp"

namespace penwick::entries {
namespace {

using platform::Operation;
using testing::FailsStartingWith;
using testing::ScopedFailure;
using testing::Succeeds;

// The first, shorter letters, which the program still recognises.
constexpr std::string_view earlier_chinese =
    "# 写给用户的一封信\n"
    "\n"
    "你好，欢迎使用 Penwick。\n"
    "\n"
    "每一章、每一份资料都是文稿箱里的一个 Markdown 文件，用任何文本编辑器都能打开。\n"
    "\n"
    "在左侧新建文件夹和文稿，拖动它们来安排顺序；写作时内容会自动保存。\n"
    "\n"
    "祝写作愉快！\n";
constexpr std::string_view earlier_english =
    "# A letter to Penwick users\n"
    "\n"
    "Hello, and welcome to Penwick.\n"
    "\n"
    "Every chapter and every note is a plain Markdown file in your library folder, so any text editor can open "
    "it.\n"
    "\n"
    "Create folders and documents in the library on the left, and drag them to arrange their order. Your text is "
    "saved as you type.\n"
    "\n"
    "Happy writing!\n";

// Each language paired with its earlier letter, so the per-language tests run once for each.
const struct {
  Language language;
  std::string_view earlier;
} languages[] = {{Language::chinese, earlier_chinese}, {Language::english, earlier_english}};

// The item a letter is answered as: its name in the "managed" root.
model::Item letter_item(std::string_view rel) { return model::Item{"managed", std::string(rel)}; }

class Welcome : public ::testing::Test {
 protected:
  std::string workspace_bytes() const {
    return testing::read_bytes(roots.workspace.app_folder / library::workspace_file_name);
  }
  std::optional<std::string> stored_welcome_file() const {
    // A parse failure fails the test and answers no name.
    auto settings = model::read_settings(workspace_bytes());
    EXPECT_THAT(settings, Succeeds());
    return settings ? settings->welcome_file : std::nullopt;
  }

  testing::TempFolder folder;
  TwoRoots roots{folder.path()};
};

TEST_F(Welcome, TheStockLettersAreUtf8MarkdownUnderTheirNames) {
  EXPECT_EQ(stock_letter(Language::chinese).file_name, "写给用户的一封信.md");
  EXPECT_EQ(stock_letter(Language::english).file_name, "A letter to Penwick users.md");
  for (const auto& [language, earlier] : languages) {
    const StockLetter& letter = stock_letter(language);
    EXPECT_TRUE(letter.text.starts_with("# "));
    // A stock letter keeps only the earlier letter's length and revision, which are checked here
    // against the full earlier texts above.
    EXPECT_EQ(letter.earlier_length, earlier.size());
    EXPECT_EQ(letter.earlier_revision, text::content_revision(earlier));
  }
}

TEST(WelcomeLetter, IsWrittenOnceAndFoundAgainInEitherLanguage) {
  for (const auto& [language, earlier] : languages) {
    // Each language gets a fresh folder, since a letter once written is found again by every later
    // start.
    testing::TempFolder folder;
    TwoRoots roots(folder.path());
    const StockLetter& letter = stock_letter(language);
    EXPECT_EQ(ensure_welcome_letter(roots.workspace, language), letter_item(letter.file_name));
    EXPECT_EQ(testing::read_bytes(roots.library / letter.file_name), letter.text);
    EXPECT_EQ(roots.workspace.settings.welcome_file, letter.file_name);
    auto stored = model::read_settings(testing::read_bytes(roots.workspace.app_folder / library::workspace_file_name));
    EXPECT_EQ(stored->welcome_file, letter.file_name);

    // Later starts write nothing, whatever the interface's language is now.
    ScopedFailure no_write(Operation::write, 1, EIO);
    const Language other = language == Language::english ? Language::chinese : Language::english;
    // Any write now fails with EIO, so this success shows the recorded letter was found and
    // nothing was written.
    EXPECT_EQ(ensure_welcome_letter(roots.workspace, other), letter_item(letter.file_name));
    // The library holds only the ".novel" folder and the letter, so no copy under a numbered name
    // was made.
    EXPECT_EQ(testing::folder_names(roots.library), (std::vector<std::string>{".novel", std::string(letter.file_name)}));
  }
}

TEST_F(Welcome, AFirstStartReusesACopyOfTheLetterOnlyWhenItIsOne) {
  const StockLetter& letter = stock_letter(Language::english);
  const std::string text(letter.text);
  // A file under the stock name plus a space and a decimal number is reused only when its bytes
  // equal the stock text exactly. The number may carry one leading "+" and must fit an unsigned
  // 64-bit value, so 18446744073709551615 passes and the next value does not.
  const struct {
    std::string_view name;
    std::string bytes;
    bool reused;
  } cases[] = {
      {"A letter to Penwick users 7.md", text, true},
      {"A letter to Penwick users +12.md", text, true},
      {"A letter to Penwick users 18446744073709551615.md", text, true},
      {"A letter to Penwick users 18446744073709551616.md", text, false},  // too large
      {"A letter to Penwick users ++1.md", text, false},
      {"A letter to Penwick users -1.md", text, false},
      {"A letter to Penwick users .md", text, false},
      {"A letter to Penwick users 1.txt", text, false},
      {"A letter to Penwick users 1.md", text + " ", false},
      {"A letter to Penwick users 1.md", text.substr(0, text.size() - 1) + "?", false},
  };
  for (const auto& [name, bytes, reused] : cases) {
    SCOPED_TRACE(name);
    testing::TempFolder folder;
    TwoRoots roots(folder.path());
    testing::write_bytes(roots.library / name, bytes);
    // When nothing is reused, the letter is written under the stock name, which is free in each
    // fresh folder.
    const std::string_view expected = reused ? name : letter.file_name;
    EXPECT_EQ(ensure_welcome_letter(roots.workspace, Language::english), letter_item(expected));
    EXPECT_EQ(testing::read_bytes(roots.library / expected), letter.text);
    // The candidate itself is never rewritten, whether it was reused or not.
    EXPECT_EQ(testing::read_bytes(roots.library / name), bytes);
  }
}

TEST_F(Welcome, AFirstStartPassesOverFoldersLinksAndOtherContent) {
  const StockLetter& letter = stock_letter(Language::chinese);
  const std::string numbered = "写给用户的一封信 3.md";
  testing::write_bytes(roots.peer / "elsewhere.md", letter.text);
  fs::create_symlink(roots.peer / "elsewhere.md", roots.library / numbered);
  fs::create_directory(roots.library / "写给用户的一封信 4.md");
  testing::write_bytes(roots.library / letter.file_name, "# 我自己的信\n");

  // The link under " 3" and the folder under " 4" are passed over, even though the link leads to
  // the stock text. The stock name holds other bytes, so the letter goes under " 2", the numbered
  // name still free.
  EXPECT_EQ(ensure_welcome_letter(roots.workspace, Language::chinese), letter_item("写给用户的一封信 2.md"));
  EXPECT_EQ(testing::read_bytes(roots.library / "写给用户的一封信 2.md"), letter.text);
  // The user's own file under the stock name keeps its bytes.
  EXPECT_EQ(testing::read_bytes(roots.library / letter.file_name), "# 我自己的信\n");
}

TEST_F(Welcome, ALetterWrittenBeforeAFailedSaveIsFoundOnTheNextStart) {
  const StockLetter& letter = stock_letter(Language::chinese);
  {
    // The letter's own write is the first; the workspace file's the second.
    ScopedFailure failure(Operation::write, 2, EIO);
    EXPECT_THAT(ensure_welcome_letter(roots.workspace, Language::chinese),
                FailsStartingWith(errors::io_error_text(EIO)));
  }
  // After the failed save, neither the in-memory settings nor the stored workspace file name the
  // letter, though the letter file stays.
  EXPECT_FALSE(roots.workspace.settings.welcome_file);
  EXPECT_FALSE(stored_welcome_file());
  EXPECT_EQ(testing::read_bytes(roots.library / letter.file_name), letter.text);

  // The next start reuses that file, which holds the stock text under the stock name, instead of
  // writing a numbered copy.
  EXPECT_EQ(ensure_welcome_letter(roots.workspace, Language::chinese), letter_item(letter.file_name));
  EXPECT_EQ(stored_welcome_file(), letter.file_name);
  EXPECT_EQ(testing::folder_names(roots.library), (std::vector<std::string>{".novel", std::string(letter.file_name)}));
}

TEST_F(Welcome, AnUntouchedEarlierLetterIsUpgradedInItsOwnLanguage) {
  for (const auto& [language, earlier] : languages) {
    const StockLetter& letter = stock_letter(language);
    // Only the in-memory record is set. The loop writes over the same letter.md, Chinese first,
    // then English.
    roots.workspace.settings.welcome_file = "letter.md";
    testing::write_bytes(roots.library / "letter.md", earlier);
    // The language of this start plays no part.
    const Language other = language == Language::english ? Language::chinese : Language::english;
    EXPECT_EQ(ensure_welcome_letter(roots.workspace, other), letter_item("letter.md"));
    // The earlier text is replaced by the current stock text of the language it was written in.
    EXPECT_EQ(testing::read_bytes(roots.library / "letter.md"), letter.text);
  }
}

TEST_F(Welcome, AFailedUpgradeKeepsTheEarlierLetter) {
  roots.workspace.settings.welcome_file = "letter.md";
  testing::write_bytes(roots.library / "letter.md", earlier_english);
  {
    ScopedFailure failure(Operation::write, 1, EIO);
    EXPECT_THAT(ensure_welcome_letter(roots.workspace, Language::english),
                FailsStartingWith(errors::io_error_text(EIO)));
  }
  // The earlier letter survives the failed write whole, so a failed upgrade leaves no half-written
  // letter.
  EXPECT_EQ(testing::read_bytes(roots.library / "letter.md"), earlier_english);
}

TEST_F(Welcome, ALetterThatIsNoLongerTheStockOneIsLeftAloneAndNotSelected) {
  const std::string stock(stock_letter(Language::english).text);
  // The edit keeps the stock letter's length, so length alone cannot tell the two apart.
  const std::string edited = stock.substr(0, stock.size() - 2) + "?\n";  // same length
  // Dropping the first and last bytes and putting back "#" changes only the final newline to "?".
  // The result matches the earlier Chinese letter in length but not in bytes.
  const std::string earlier_edited = "#" + std::string(earlier_chinese.substr(1, earlier_chinese.size() - 2)) + "?";
  ASSERT_EQ(earlier_edited.size(), earlier_chinese.size());
  roots.workspace.settings.welcome_file = "letter.md";
  for (const std::string& bytes : {edited, earlier_edited, stock + "More.\n"}) {
    SCOPED_TRACE(bytes.size());
    testing::write_bytes(roots.library / "letter.md", bytes);
    // An edited letter is neither upgraded nor selected, and its bytes stay as they were.
    EXPECT_EQ(ensure_welcome_letter(roots.workspace, Language::english), std::nullopt);
    EXPECT_EQ(testing::read_bytes(roots.library / "letter.md"), bytes);
  }

  // Gone, a folder, or a link: no selection, and the record stays.
  fs::remove(roots.library / "letter.md");
  EXPECT_EQ(ensure_welcome_letter(roots.workspace, Language::english), std::nullopt);
  fs::create_directory(roots.library / "letter.md");
  EXPECT_EQ(ensure_welcome_letter(roots.workspace, Language::english), std::nullopt);
  fs::remove(roots.library / "letter.md");
  testing::write_bytes(roots.library / "stock.md", stock);
  // The link leads to the stock text, yet it still counts as no letter.
  fs::create_symlink(roots.library / "stock.md", roots.library / "letter.md");
  EXPECT_EQ(ensure_welcome_letter(roots.workspace, Language::english), std::nullopt);
  // In every one of these cases the record keeps its name.
  EXPECT_EQ(roots.workspace.settings.welcome_file, "letter.md");
}

TEST_F(Welcome, NothingHappensWithoutALibraryFolder) {
  fs::remove_all(roots.library);
  // The workspace bytes are captured after the removal, so the later comparison shows no save
  // happened.
  const std::string bytes = workspace_bytes();
  EXPECT_EQ(ensure_welcome_letter(roots.workspace, Language::chinese), std::nullopt);
  EXPECT_FALSE(roots.workspace.settings.welcome_file);
  EXPECT_EQ(workspace_bytes(), bytes);
  EXPECT_FALSE(fs::exists(roots.library));
}

}  // namespace
}  // namespace penwick::entries
