// A new folder with a random hidden name, where an operation builds what it
// then puts in place with one rename. Removed with its contents when the
// object goes away unless kept; a failed removal leaves a hidden folder that
// no listing shows, so it is ignored.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace penwick::platform {

class StagingFolder {
 public:
  // `prefix` and `count` random characters in `folder`; a name that is taken
  // is drawn again. A failure gives the I/O error text, " at path " and the
  // quoted path that was tried.
  [[nodiscard]] static std::expected<StagingFolder, std::string> create(const std::filesystem::path& folder,
                                                                        std::string_view prefix, std::size_t count);

  StagingFolder(StagingFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  StagingFolder& operator=(StagingFolder&&) = delete;
  ~StagingFolder();

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  // The folder stays when this object goes away.
  void keep() { path_.clear(); }

 private:
  explicit StagingFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace penwick::platform
