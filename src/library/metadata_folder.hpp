// A root's own metadata folder ".novel" and the folders the program keeps in
// it. What the program finds there decides what it does to the root, so
// every folder on the way must be the root's own: a link at ".novel" or below
// it could lead to another root's records (a mounted folder whose ".novel"
// leads to the library's), or anywhere at all.
#pragma once

#include <expected>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace penwick::library {

inline constexpr std::string_view metadata_folder_name = ".novel";

// The root folder `root_folder` joined with ".novel" and then with each name
// of `inner` (outermost first). Each folder on the way is looked at without
// following links and must be missing or a real folder: anything else there
// gives "INVALID_PATH", a look that fails its I/O error text. Creates nothing.
[[nodiscard]] std::expected<std::filesystem::path, std::string> own_metadata_path(
    const std::filesystem::path& root_folder, std::initializer_list<std::string_view> inner = {});

// Removes from the root's own ".novel" (never through a link) what killed
// writes of the program left directly in it: temporary files and staging
// folders that nobody holds (platform/leftovers.hpp). Nothing is reported.
void remove_metadata_leftovers(const std::filesystem::path& root_folder);

}  // namespace penwick::library
