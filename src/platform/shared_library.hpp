// Engines bound at run time: a shared library loaded from the running
// program's own folder only, never from the system's search path, so the
// program runs exactly the build that was shipped beside it.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace penwick::platform {

// A loaded library. It is never unloaded: what was resolved from it stays
// valid for the life of the process.
class SharedLibrary {
 public:
  // Loads "lib" + `base_name` + ".so" from the folder of the running
  // executable. Errors: the loader's message, or why the folder is unknown.
  [[nodiscard]] static std::expected<SharedLibrary, std::string> load_beside_executable(std::string_view base_name);

  // The address of the exported symbol `name`, or null when it has none.
  [[nodiscard]] void* symbol(const char* name) const;

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace penwick::platform
