// Linux implementation of loading a shared library beside the executable.
#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "platform/shared_library.hpp"

namespace penwick::platform {

std::expected<SharedLibrary, std::string> SharedLibrary::load_beside_executable(std::string_view base_name) {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected("the executable's path is unknown: " + error.message());
  if (!executable.has_parent_path()) return std::unexpected(std::string("the executable's path has no folder"));
  const std::filesystem::path file = executable.parent_path() / ("lib" + std::string(base_name) + ".so");
  // An absolute path: the loader looks nowhere else.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return std::unexpected(std::string(::dlerror()));
  return SharedLibrary(handle);
}

void* SharedLibrary::symbol(const char* name) const { return ::dlsym(handle_, name); }

}  // namespace penwick::platform
