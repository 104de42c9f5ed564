#include "support/test_support.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/random_name.hpp"

namespace penwick::testing {

TempFolder::TempFolder() {
  path_ = fs::temp_directory_path() / platform::random_name("penwick-test-", 10);
  fs::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void write_bytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write test file " + path.string());
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read test file " + path.string());
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string b3sum_of(const fs::path& path) {
  const std::string command = "b3sum --no-names '" + path.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  char line[128] = {};
  const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
  ::pclose(pipe);
  return got ? std::string(line, 64) : std::string();
}

std::vector<std::string> folder_names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

bool injected_failure_fired(platform::Operation operation, int nth_call) {
  bool pending = false;
  for (int call = 0; call < nth_call && !pending; ++call) pending = platform::take_injected_failure(operation).has_value();
  platform::clear_injected_failures();
  return !pending;
}

}  // namespace penwick::testing
