// Rules for rels and typed names, rel building, free names, file-name stems
// made from titles, and the document test.
#include <algorithm>
#include <array>

#include "errors/codes.hpp"
#include "library/names.hpp"
#include "platform/file_system.hpp"
#include "text/utf8.hpp"

namespace penwick::library {
namespace {

// Counts code points read, not bytes: a 60-character title keeps its first 52, and each replaced
// character counts as one.
constexpr std::size_t stem_characters = 52;
// Written without the dot and compared against the extension that `split_name` finds, ignoring
// ASCII case.
constexpr std::array<std::string_view, 3> document_extensions = {"md", "markdown", "txt"};

// C0 controls, DEL and C1 controls; tab (0x09) and U+0085 both count.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool is_path_syntax(char32_t c) { return c == '\\' || c == ':'; }

// Each such character becomes one blank, and blanks are trimmed only at the ends, so "a/b" gives
// "a b".
bool is_not_allowed_in_stem(char32_t c) {
  return is_control(c) || std::u32string_view(U"/\\:*?\"<>|").find(c) != std::u32string_view::npos;
}

// `validate_utf8` answers a value when it finds a fault, so no value means the bytes are valid.
bool is_valid_utf8(std::string_view bytes) { return !text::validate_utf8(bytes).has_value(); }

// The leading-dot test also refuses "." and "..", so no segment can name the current or the parent
// folder.
bool is_valid_segment(std::string_view segment) {
  if (segment.empty() || segment.front() == '.') return false;
  for (std::size_t offset = 0; offset < segment.size();) {
    const char32_t c = text::next_code_point(segment, offset);
    if (is_control(c) || is_path_syntax(c)) return false;
  }
  return true;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

bool exists_without_following(const fs::path& path) {
  return platform::entry_kind(path, platform::Links::no_follow).has_value();
}

}  // namespace

std::expected<void, std::string> validate_rel(std::string_view rel) {
  if (rel.empty()) return {};
  if (!is_valid_utf8(rel)) return std::unexpected(std::string(errors::invalid_path));
  // When `find` answers npos, `slash - start` wraps and `substr` takes the rest, so the last
  // segment goes through the same test. "a//b" and "a/" hold an empty segment and are refused.
  for (std::size_t start = 0;;) {
    const std::size_t slash = rel.find('/', start);
    if (!is_valid_segment(rel.substr(start, slash - start))) return std::unexpected(std::string(errors::invalid_path));
    if (slash == std::string_view::npos) return {};
    start = slash + 1;
  }
}

std::expected<std::string, std::string> validate_name(std::string_view name) {
  // UTF-8 is checked first because trimming walks code points.
  if (!is_valid_utf8(name)) return std::unexpected(std::string(errors::invalid_path));
  const std::string_view trimmed = text::trim_white_space(name);
  if (auto valid = validate_rel(trimmed); !valid) return std::unexpected(valid.error());
  // `validate_rel` let the empty rel and rels of several segments through, so they are refused
  // here. For example, "  a/b " trims to "a/b", passes `validate_rel`, and fails on the "/". The
  // byte bound applies to the trimmed name.
  if (trimmed.empty() || trimmed.contains('/') || trimmed.size() > max_name_bytes) {
    return std::unexpected(std::string(invalid_name));
  }
  return std::string(trimmed);
}

std::string join_rel(std::string_view parent, std::string_view name) {
  if (parent.empty()) return std::string(name);
  std::string joined(parent);
  joined += '/';
  joined += name;
  return joined;
}

std::string rel_name(std::string_view rel) {
  const std::size_t slash = rel.rfind('/');
  return std::string(slash == std::string_view::npos ? rel : rel.substr(slash + 1));
}

std::string rel_parent(std::string_view rel) {
  const std::size_t slash = rel.rfind('/');
  return std::string(slash == std::string_view::npos ? std::string_view() : rel.substr(0, slash));
}

NameParts split_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // "a." gives stem "a" with an empty extension, which `unique_name` keeps, giving "a 2.".
  if (name == ".." || dot == std::string_view::npos || dot == 0) return {name, std::nullopt};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

std::string unique_name(const fs::path& folder, std::string_view name, EntryType type) {
  if (!exists_without_following(folder / fs::path(name))) return std::string(name);
  // A folder "v1.2" becomes "v1.2 2", not "v1 2.2".
  const NameParts parts = type == EntryType::folder ? NameParts{name, std::nullopt} : split_name(name);
  // There is no upper bound; the loop ends only at a free name. With "Notes.md" and "Notes 2.md"
  // taken, the answer is "Notes 3.md".
  for (unsigned long long number = 2;; ++number) {
    std::string candidate(parts.stem);
    candidate += ' ';
    candidate += std::to_string(number);
    if (parts.extension) {
      candidate += '.';
      candidate += *parts.extension;
    }
    if (!exists_without_following(folder / fs::path(candidate))) return candidate;
  }
}

std::string safe_file_stem(std::string_view title) {
  // Replacing first means every code point read below is valid, and each U+FFFD counts as one
  // character.
  const std::string valid = text::replace_invalid_utf8(title);
  std::string stem;
  std::size_t offset = 0;
  // The limit is applied before trimming, so leading blanks use up part of the 52.
  for (std::size_t characters = 0; offset < valid.size() && characters < stem_characters; ++characters) {
    const std::size_t start = offset;
    const char32_t c = text::next_code_point(valid, offset);
    if (is_not_allowed_in_stem(c)) {
      stem += ' ';
    } else {
      // The allowed code point's own bytes are copied, from `start` up to where `next_code_point`
      // left `offset`.
      stem.append(valid, start, offset - start);
    }
  }
  const std::string_view trimmed =
      text::trim_code_points(stem, [](char32_t c) { return c == '.' || text::is_white_space(c); });
  return std::string(trimmed.empty() ? untitled_stem : trimmed);
}

bool has_extension(const fs::path& path, std::string_view extension) {
  // A trailing "/" does not hide the last component.
  const std::string name = (path.has_filename() ? path.filename() : path.parent_path().filename()).native();
  const auto found = split_name(name).extension;
  // `ranges::equal` also requires equal length. Only ASCII letters fold, so "MD" matches "md", and
  // an empty extension matches only "".
  return found && equals_ignoring_ascii_case(*found, extension);
}

bool is_document_file(const fs::path& path) {
  // "Draft.MD" is a document; "notes.md.bak" is not; ".md" is not either, since `split_name` finds
  // no extension in it.
  return std::ranges::any_of(document_extensions, [&](std::string_view known) { return has_extension(path, known); });
}

}  // namespace penwick::library
