// The command-line caller as a writer uses it: several commands against one
// writer state, so a save follows the read it edits.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "support/test_support.hpp"

namespace penwick::tools {
namespace {

using testing::TempFolder;

// exit_code stays -1 when the process did not exit normally.
struct CallResult {
  int exit_code = -1;
  std::string output;
};

// Each call runs the PENWICK_CALL program through the shell with its app and documents folders
// inside `folder`; error output is merged into `output`.
CallResult penwick_call(const TempFolder& folder, const std::string& arguments) {
  const std::string command = std::string(PENWICK_CALL) + " --app-folder '" + (folder / "app").string() +
                              "' --documents '" + (folder / "docs").string() + "' " + arguments + " 2>&1";
  CallResult run;
  FILE* pipe = ::popen(command.c_str(), "r");
  std::array<char, 4096> chunk;
  std::size_t read = 0;
  while ((read = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) run.output.append(chunk.data(), read);
  const int status = ::pclose(pipe);
  // A process ended by a signal reports -1.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(PenwickCall, ReadThenSaveInOneRun) {
  TempFolder folder;
  // The managed root is the folder under docs that holds a.md, so "a.md" is the path relative to
  // it that the commands name.
  std::filesystem::create_directories(folder / "docs" / "Penwick" / "文稿箱");
  testing::write_bytes(folder / "docs" / "Penwick" / "文稿箱" / "a.md", "x");
  // The revision of 64 zeros differs from the file's own, so this save later answers CONFLICT.
  testing::write_bytes(folder / "save.json",
                       R"({"at":{"root":"managed","rel":"a.md"},"revision":")" + std::string(64, '0') +
                           R"(","edits":[]})");
  const CallResult first = penwick_call(folder, R"(read_document '{"at":{"root":"managed","rel":"a.md"}}')");
  ASSERT_EQ(first.exit_code, 0) << first.output;
  // The read answers the 64-character revision first, then the content and a line end.
  const std::string current = first.output.substr(0, 64);
  EXPECT_EQ(first.output.substr(64), "x\n");

  // Read and save go in one run; the edit inserts "y" at position 1, after "x", giving "xy".
  const CallResult saved = penwick_call(
      folder, R"(read_document '{"at":{"root":"managed","rel":"a.md"}}' save_document '{"at":{"root":"managed","rel":"a.md"},"revision":")" +
                  current + R"(","edits":[{"from":1,"to":1,"text":"y"}]}')");
  ASSERT_EQ(saved.exit_code, 0) << saved.output;
  EXPECT_EQ(testing::read_bytes(folder / "docs" / "Penwick" / "文稿箱" / "a.md"), "xy");

  // The first error ends the run; what came before it was answered.
  const CallResult stopped = penwick_call(folder, "workspace save_document @" + (folder / "save.json").string() + " workspace");
  // The first workspace is answered, the save fails with CONFLICT and the second workspace never
  // runs.
  EXPECT_EQ(stopped.exit_code, 1);
  EXPECT_NE(stopped.output.find("\"roots\""), std::string::npos);
  EXPECT_NE(stopped.output.find("CONFLICT"), std::string::npos);
  // "roots" occurs only once when its first and last positions agree.
  EXPECT_EQ(stopped.output.find("\"roots\""), stopped.output.rfind("\"roots\""));
}

}  // namespace
}  // namespace penwick::tools
