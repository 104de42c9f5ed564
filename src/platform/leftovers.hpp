// What a killed process of the program can leave in a folder it was working
// on: temporary files of atomic writes and exports, and the staging folders
// of moves between roots, splits and library migrations. While its maker
// runs, each of them is held by a lock on itself, from its creation until it
// is put in place or removed, so a leftover is one that nobody holds.
//
// None of them ever holds the only copy of anything: a temporary file becomes
// a document only by its rename, a staging folder holds a copy of something
// that stays where it was until the copy has left the staging folder. So
// leftovers are removed, never recovered. (A purge's staging folder is
// another matter: the trash settles it against the manifest.)
//
// Beside the writer's documents only names of the program's own prefixes
// are taken for its leftovers: ".tmp" and six characters is a form other
// programs give their temporary files too, and such a file may be in use.
// A staging folder goes only while it holds nothing but the one entry its
// maker builds there: anything else in it is not the program's.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace penwick::platform {

// A prefix followed by exactly this many characters from A-Z, a-z and 0-9;
// for a staging folder also the one entry its maker builds in it.
struct StagingForm {
  std::string_view prefix;
  std::size_t random_characters;
  std::string_view built_entry = {};
};

inline constexpr StagingForm temporary_file_form{".penwick-tmp-", 6};
inline constexpr StagingForm export_temporary_form{".penwick-export-", 6};
// What earlier versions named their temporary files, removed only where
// nothing but the program writes.
inline constexpr StagingForm earlier_temporary_file_form{".tmp", 6};
inline constexpr StagingForm move_staging_form{".penwick-move-", 6, "copy"};
inline constexpr StagingForm split_staging_form{".penwick-split-", 4, "result"};
inline constexpr StagingForm migration_staging_form{".penwick-migration-", 6, "文稿箱"};

[[nodiscard]] bool has_form(std::string_view name, const StagingForm& form);

// Where leftovers are looked for, which decides what counts as one.
enum class Place {
  // Beside the writer's documents, or in any folder the writer chose: the
  // program's own prefixes only.
  writers_folder,
  // A root's ".novel" and what lies in it, and the application folder,
  // where only the program writes: the earlier temporary form too.
  programs_folder,
};

// Removes from `folder` (not below it) every regular file of a temporary
// file's form and every folder of a staging form that holds nothing but its
// built entry (a file or folder), as `place` allows, that nobody holds.
// Links are never followed or removed. Nothing is reported: what cannot be
// removed now stays for the next time.
void remove_leftovers(const std::filesystem::path& folder, Place place);

// As `remove_leftovers` beside the writer's documents, for the one entry
// `entry` only: the leftover that an operation's own record names, where
// anything else beside it may be someone else's.
void remove_leftover(const std::filesystem::path& entry);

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
