#include "support/package_files.hpp"

#include <cstdio>

namespace penwick::testing {
namespace {

// A command's standard output; an empty string when it failed.
std::string command_output(const std::string& command) {
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  return ::pclose(pipe) == 0 ? output : std::string();
}

}  // namespace

PackageFile::PackageFile(std::string_view bytes) : path_(folder_ / "package.docx") {
  write_bytes(path_, bytes);
}

bool PackageFile::passes_unzip_test() const {
  return !command_output("unzip -t -q '" + path_.string() + "'").empty();
}

std::string PackageFile::part(std::string_view name) const {
  // unzip takes names as patterns, in which "[[]" stands for a bracket.
  std::string pattern;
  for (char c : name) pattern += c == '[' ? std::string("[[]") : std::string(1, c);
  return command_output("unzip -p '" + path_.string() + "' '" + pattern + "'");
}

std::string PackageFile::pandoc_plain() const {
  return command_output("pandoc -f docx -t plain --wrap=none '" + path_.string() + "'");
}

}  // namespace penwick::testing
