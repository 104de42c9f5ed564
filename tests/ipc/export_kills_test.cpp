// A process killed at any step of an export never leaves a torn file or a
// visible temporary file in the folder the writer chose: the chosen file
// holds its old bytes or the whole export, a new file appears whole or not at
// all, and the one file a kill can leave (a replacement caught between
// getting its name and its rename) has the program's own form and goes at the
// next export into that folder. Another program's files there are never
// touched.
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "command_fixture.hpp"
#include "ipc/diagram_commands.hpp"
#include "ipc/export_commands.hpp"
#include "platform/leftovers.hpp"
#include "recording_dialogs.hpp"

namespace penwick::ipc {
namespace {

// Files of other programs that happen to look temporary.
const std::map<std::string, std::string> foreign_files = {{".tmpAb12Cd", "另一个程序的临时文件"},
                                                           {".~lock.稿.docx#", "lock"}};

class ExportKills : public CommandFixture {
 protected:
  RecordingDialogs recording;
  App export_app{writer, recording, pool, preview};

  void SetUp() override {
    load();
    write("卷一/第一章.md", "# 第一章 风起\n\n夜雨敲窗，她合上了书。\n");
  }

  // Kills `export_to(target)` before each step that changes the disk, for a
  // new file and for one replacing `name` in a folder that also holds
  // `foreign_files`, and checks what each kill left and that the next
  // export leaves the folder clean.
  void sweep(std::string_view name, const std::function<std::expected<bool, std::string>(const fs::path&)>& export_to) {
    std::string exported;
    {
      // What a complete export writes, made in a folder of its own.
      testing::TempFolder reference;
      ASSERT_EQ(export_to(reference / name), true);
      exported = testing::read_bytes(reference / name);
    }
    for (const std::optional<std::string>& old_bytes : {std::optional<std::string>(), std::optional<std::string>("旧稿")}) {
      SCOPED_TRACE(old_bytes ? "replacing a file" : "a new file");
      testing::sweep_crashes([&](testing::InjectedCrash& crash) {
        testing::TempFolder chosen;
        for (const auto& [file, bytes] : foreign_files) testing::write_bytes(chosen / file, bytes);
        const fs::path target = chosen / name;
        if (old_bytes) testing::write_bytes(target, *old_bytes);

        crash([&] { (void)export_to(target); });
        if (fs::exists(target)) {
          const std::string bytes = testing::read_bytes(target);
          EXPECT_TRUE(bytes == exported || bytes == old_bytes) << bytes;
        }
        std::set<std::string> left;
        for (const std::string& file : testing::folder_names(chosen.path())) {
          if (!foreign_files.contains(file) && fs::path(file) != name) left.insert(file);
        }
        EXPECT_LE(left.size(), old_bytes ? 1u : 0u);
        for (const std::string& file : left) EXPECT_TRUE(platform::has_form(file, platform::export_temporary_form)) << file;

        ASSERT_EQ(export_to(target), true);
        EXPECT_EQ(testing::read_bytes(target), exported);
        std::vector<std::string> expected_names{std::string(name)};
        for (const auto& [file, bytes] : foreign_files) {
          expected_names.push_back(file);
          EXPECT_EQ(testing::read_bytes(chosen / file), bytes);
        }
        std::ranges::sort(expected_names);
        EXPECT_EQ(testing::folder_names(chosen.path()), expected_names);
      });
    }
  }
};

TEST_F(ExportKills, ExportingTextLeavesNothingBehind) {
  sweep("第一章.docx", [&](const fs::path& target) {
    recording.answer = target;
    return export_text(export_app, model::Item{"managed", "卷一"}, model::Format::doc, false, std::nullopt);
  });
}

TEST_F(ExportKills, ExportingAMindMapLeavesNothingBehind) {
  sweep("风起.svg", [&](const fs::path& target) {
    recording.answer = target;
    return export_diagram(recording, "风起", model::DiagramFormat::svg, "<svg><text>第一章</text></svg>", false);
  });
}

}  // namespace
}  // namespace penwick::ipc
