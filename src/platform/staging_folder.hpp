// A new folder with a random hidden name, where an operation builds what it
// then puts in place with one rename. Removed with its contents when the
// object goes away unless kept; a failed removal leaves a hidden folder that
// no listing shows, so it is ignored. Until then it is held (leftovers.hpp),
// so no cleaner takes it for a leftover.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace penwick::platform {

class StagingFolder {
 public:
  // `prefix` and `count` random characters in `folder`; a name that is taken
  // is drawn again. A failure gives the I/O error text, " at path " and the
  // quoted path that was tried.
  [[nodiscard]] static std::expected<StagingFolder, std::string> create(const std::filesystem::path& folder,
                                                                        std::string_view prefix, std::size_t count);

  // The new folder `path` itself, for a maker that names it in a record
  // before making it: "File exists (os error 17)" and the quoted path when
  // anything is there already; other failures as for `create`.
  [[nodiscard]] static std::expected<StagingFolder, std::string> create_exactly(const std::filesystem::path& path);

  StagingFolder(StagingFolder&& other) noexcept
      : path_(std::move(other.path_)), descriptor_(std::exchange(other.descriptor_, -1)) {
    other.path_.clear();
  }
  StagingFolder& operator=(StagingFolder&&) = delete;
  ~StagingFolder();

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  // The folder stays, and is no longer held, when this object goes away.
  void keep();

 private:
  StagingFolder(std::filesystem::path path, int descriptor) : path_(std::move(path)), descriptor_(descriptor) {}
  // `path` made and held; none when something is there already, or when a
  // cleaner took it for a leftover before it was held.
  [[nodiscard]] static std::expected<std::optional<StagingFolder>, std::string> try_create(
      const std::filesystem::path& path);
  std::filesystem::path path_;
  int descriptor_ = -1;  // open while held
};

}  // namespace penwick::platform
