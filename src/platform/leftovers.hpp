// What a killed process of the program can leave in a folder it was working
// on: temporary files of atomic writes (in a folder the writer chose for an
// export, only those of the export form), and the staging folders of moves
// between roots, splits and library migrations. While its maker runs, each of
// them is held by a lock on itself, from its creation until it is put in
// place or removed, so a leftover is one that nobody holds.
//
// None of them ever holds the only copy of anything: a temporary file becomes
// a document only by its rename, a staging folder holds a copy of something
// that stays where it was until the copy has left the staging folder. So
// leftovers are removed, never recovered. (A purge's staging folder is
// another matter: the trash settles it against the manifest.)
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace penwick::platform {

// A prefix followed by exactly this many characters from A-Z, a-z and 0-9.
struct StagingForm {
  std::string_view prefix;
  std::size_t random_characters;
};

inline constexpr StagingForm temporary_file_form{".tmp", 6};
inline constexpr StagingForm export_temporary_form{".penwick-export-", 6};
inline constexpr StagingForm move_staging_form{".penwick-move-", 6};
inline constexpr StagingForm split_staging_form{".penwick-split-", 4};
inline constexpr StagingForm migration_staging_form{".penwick-migration-", 6};

[[nodiscard]] bool has_form(std::string_view name, const StagingForm& form);

// Removes from `folder` (not below it) every regular file of a temporary
// file's form and every folder of a staging form above that nobody holds.
// Links are never followed or removed. Nothing is reported: what cannot be
// removed now stays for the next time.
void remove_leftovers(const std::filesystem::path& folder);

// As `remove_leftovers`, for the one entry `entry` only: the leftover that
// an operation's own record names, where anything else beside it may be
// someone else's.
void remove_leftover(const std::filesystem::path& entry);

// As `remove_leftovers`, for a folder the writer chose: only regular files
// of the export form go, since anything else there may be another
// program's.
void remove_export_leftovers(const std::filesystem::path& folder);

// Removes the staging folder `folder` (a link is never followed) when nobody
// holds it and it holds nothing but, at most, a regular file named
// `file_name`: a staging folder that its maker left before anything was put
// into it. Nothing is reported; a folder that is not removed stays as it is.
void remove_if_abandoned(const std::filesystem::path& folder, std::string_view file_name);

// Removes from `folder` (not below it) every folder of the form `form` that
// nobody holds and that has no entry named `finished_name`: folders built in
// place under their final name by a maker that puts that entry in last, and
// left unfinished when the maker was killed. Links are never followed or
// removed. Nothing is reported.
void remove_unfinished(const std::filesystem::path& folder, const StagingForm& form, std::string_view finished_name);

}  // namespace penwick::platform
