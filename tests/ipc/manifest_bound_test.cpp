// A root's records grow with the writer's ideas, tags and typesetting up to
// a bound, each step a process of the command-line caller as a script runs
// them: a step that would add past the bound is refused before it changes
// anything, while every step that only moves or removes records still works,
// also in a root that is already past it, so no root ever locks its writer
// out of their own records.
#include <filesystem>

#include "outline_store/manifest_store.hpp"
#include "process.hpp"
#include "support/test_support.hpp"
#include "text/revision.hpp"

namespace penwick::ipc {
namespace {

namespace fs = std::filesystem;
using testing::Process;

constexpr std::uintmax_t bound = outline_store::most_manifest_bytes;

std::string item(std::string_view rel) { return R"({"root":"managed","rel":")" + std::string(rel) + R"("})"; }

// `count` Chinese characters: an idea or a tag of 3 × `count` bytes.
std::string chinese(std::size_t count) {
  std::string text;
  text.reserve(count * 3);
  for (std::size_t i = 0; i < count; ++i) text += "字";
  return text;
}

std::string note(std::string_view text) {
  return R"({"op":{"kind":"note","root":"managed","text":")" + std::string(text) + R"("}})";
}

std::string tag(std::string_view rel, std::string_view text) {
  return R"({"op":{"kind":"tag","at":)" + item(rel) + R"(,"tag":")" + std::string(text) + R"(","remove":false}})";
}

const std::string remove_first_idea = R"({"op":{"kind":"note","root":"managed","index":0}})";
const std::string trash_book = R"({"op":{"kind":"trash","at":)" + item("Book") + "}}";
const std::string restore_book = R"({"op":{"kind":"restore","root":"managed","key":"Book"}})";
const std::string new_document = R"({"op":{"kind":"newDocument","dir":)" + item("") + R"(,"en":true}})";

struct Answer {
  int code = 0;
  std::string output;
};

// A library with the chapter Book/Ch.md, tagged.
class ManifestBound : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  fs::path app = folder / "app";
  fs::path documents = folder / "Documents";
  fs::path library = documents / "Penwick" / "文稿箱";
  fs::path manifest = library / ".novel/manifest.json";
  static constexpr std::string_view chapter_text = "# 第一章\n正文\n";

  void SetUp() override {
    ASSERT_EQ(call("workspace", "{}").code, 0);
    fs::create_directories(library / "Book");
    testing::write_bytes(library / "Book/Ch.md", chapter_text);
    ASSERT_EQ(call("mutate", tag("Book/Ch.md", "主角")).code, 0);
  }

  // One command in a process of its own; its arguments travel in a file,
  // since one argument of a process is bounded far below an idea's size.
  Answer call(std::string_view name, std::string_view arguments) const {
    const fs::path file = folder / "arguments.json";
    testing::write_bytes(file, arguments);
    Process process({PENWICK_CALL, "--app-folder", app.string(), "--documents", documents.string(), std::string(name),
                     "@" + file.string()});
    const int code = process.wait();
    EXPECT_FALSE(process.timed_out());
    return {code, process.rest()};
  }

  [[nodiscard]] std::uintmax_t manifest_bytes() const { return fs::file_size(manifest); }

  // Every kind of step the writer takes in the root, each answered, and a
  // start after them showing the root without a warning.
  void expect_usable() const {
    for (const auto& [name, arguments] : std::vector<std::pair<std::string, std::string>>{
             {"materials", R"({"root":"managed"})"},
             {"read_typesetting", R"({"at":)" + item("Book/Ch.md") + R"(,"revision":""})"},
             {"mutate", tag("Book/Ch.md", "伏笔")},
             {"mutate", R"({"op":{"kind":"rename","at":)" + item("Book/Ch.md") + R"(,"name":"Ch2"}})"},
             {"mutate", trash_book},
             {"mutate", restore_book},
             {"mutate", new_document},
             {"mutate", remove_first_idea},
         }) {
      SCOPED_TRACE(name + " " + arguments.substr(0, 80));
      EXPECT_EQ(call(name, arguments).code, 0);
    }
    const Answer start = call("workspace", "{}");
    EXPECT_EQ(start.code, 0);
    EXPECT_THAT(start.output, ::testing::HasSubstr(R"("warning":null)"));
    EXPECT_TRUE(fs::exists(library / "Book/Ch2.md"));
    EXPECT_FALSE(fs::exists(library / ".novel/.penwick-trash-step.json"));
  }
};

// Ideas of 300,000 characters each, as many as the root takes: the one that
// would pass the bound is refused and changes nothing, and the root stays
// whole for every step, also in a process started afterwards.
TEST_F(ManifestBound, IdeasAreAddedUntilTheBoundAndTheRootStaysUsable) {
  const std::string idea = chinese(300'000);
  int added = 0;
  Answer refused;
  for (; added < 12; ++added) {
    const std::uintmax_t before = manifest_bytes();
    refused = call("mutate", note(idea));
    if (refused.code != 0) {
      EXPECT_EQ(manifest_bytes(), before);
      break;
    }
  }
  EXPECT_EQ(added, 9);
  EXPECT_EQ(refused.output, std::string(outline_store::manifest_full) + "\n");
  EXPECT_LE(manifest_bytes(), bound);
  expect_usable();
}

// A root just within the bound, and the chapter's folder carrying a tag of
// 450 KB: while the folder moves, the manifest holds its records in both
// places, past the bound; the trash and the restore both complete, and the
// root is as usable as before.
TEST_F(ManifestBound, TrashAndRestoreOfAFolderWhoseCopyPassesTheBoundComplete) {
  ASSERT_EQ(call("mutate", tag("Book", chinese(150'000))).code, 0);
  // Ideas up to 8,000,000 bytes, the last one filling the rest.
  constexpr std::uintmax_t filled = 8'000'000;
  while (manifest_bytes() + 16 < filled) {
    const std::size_t characters = std::min<std::uintmax_t>(300'000, (filled - manifest_bytes() - 16) / 3);
    ASSERT_EQ(call("mutate", note(chinese(characters))).code, 0);
  }
  ASSERT_LE(manifest_bytes(), bound);

  const Answer trashed = call("mutate", trash_book);
  EXPECT_EQ(trashed.code, 0) << trashed.output.substr(0, 200);
  EXPECT_FALSE(fs::exists(library / "Book"));
  EXPECT_LE(manifest_bytes(), bound);
  const Answer restored = call("mutate", restore_book);
  EXPECT_EQ(restored.code, 0) << restored.output.substr(0, 200);
  EXPECT_TRUE(fs::exists(library / "Book/Ch.md"));
  EXPECT_LE(manifest_bytes(), bound);
  const Answer shown = call("materials", R"({"root":"managed"})");
  EXPECT_THAT(shown.output, ::testing::HasSubstr(R"("Book":[")" + chinese(150'000) + R"("])"));
  expect_usable();
}

// A root that an earlier version took past the bound (ideas of 9.9 MB): it
// opens with a notice that it is full, every step that adds is refused
// without a change, and every step that moves or removes works, so removing
// ideas brings it back within the bound, where adding works again.
TEST_F(ManifestBound, ARootPastTheBoundOpensRefusesAddingAndLetsTheWriterRemove) {
  {
    const outline_store::RootContext root{library, documents / "Penwick/.penwick"};
    auto loaded = outline_store::load_manifest(root);
    ASSERT_TRUE(loaded.has_value());
    for (int i = 0; i < 11; ++i) loaded->manifest.notes.push_back(chinese(300'000));
    ASSERT_TRUE(outline_store::save_manifest(root, loaded->manifest, loaded->revision,
                                             outline_store::RecordChange::moves_or_removes)
                    .has_value());
  }
  ASSERT_GT(manifest_bytes(), bound);

  const Answer start = call("workspace", "{}");
  EXPECT_EQ(start.code, 0);
  EXPECT_THAT(start.output, ::testing::HasSubstr(R"("warning":"MANIFEST_FULL")"));
  EXPECT_THAT(start.output, ::testing::HasSubstr(R"("rel":"Book/Ch.md")"));
  EXPECT_EQ(call("materials", R"({"root":"managed"})").code, 0);

  struct Step {
    const char* name;
    const char* command;
    std::string arguments;
    bool refused;
  };
  const Step steps[] = {
      {"an idea", "mutate", note("新"), true},
      {"a tag", "mutate", tag("Book/Ch.md", "伏笔"), true},
      {"a new document", "mutate", new_document, true},
      {"typesetting", "save_typesetting",
       R"({"at":)" + item("Book/Ch.md") + R"(,"revision":")" + text::content_revision(chapter_text) +
           R"(","token":null,"styles":{"size":[{"from":0,"to":3,"value":22}]}})",
       true},
      {"a trash", "mutate", trash_book, false},
      {"a restore", "mutate", restore_book, false},
      {"a rename", "mutate", R"({"op":{"kind":"rename","at":)" + item("Book") + R"(,"name":"Book"}})", false},
      {"removing an idea", "mutate", remove_first_idea, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const std::string before = testing::read_bytes(manifest);
    const Answer answer = call(step.command, step.arguments);
    if (step.refused) {
      EXPECT_EQ(answer.output, std::string(outline_store::manifest_full) + "\n");
      EXPECT_EQ(testing::read_bytes(manifest), before);
    } else {
      EXPECT_EQ(answer.code, 0) << answer.output.substr(0, 200);
    }
  }
  EXPECT_FALSE(fs::exists(library / "Untitled.md"));
  EXPECT_TRUE(fs::exists(library / "Book/Ch.md"));

  while (manifest_bytes() > bound) ASSERT_EQ(call("mutate", remove_first_idea).code, 0);
  EXPECT_EQ(call("mutate", note("新")).code, 0);
  expect_usable();
}

}  // namespace
}  // namespace penwick::ipc
