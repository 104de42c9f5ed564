/*
 * Reads a chapter file and, only when its content revision matches the caller's, answers the line
 * records between the two positions; a different revision gives the conflict error.
 */
#include "files/files.hpp"
#include "outline/outline.hpp"
#include "text/lines.hpp"
#include "text/revision.hpp"

namespace penwick::outline {

std::expected<std::vector<model::Paragraph>, std::string> chapter_paragraphs(const fs::path& path,
                                                                             std::string_view revision,
                                                                             std::size_t from, std::size_t to) {
  auto bytes = files::read_text_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  // Positions are only meaningful in the revision the caller counted them in.
  if (text::content_revision(*bytes) != revision) return std::unexpected(std::string(files::conflict));
  // Records are taken from the newline-normalised text, because the positions count units of that
  // text.
  return text::line_records(text::normalize_newlines(*bytes), from, to);
}

}  // namespace penwick::outline
