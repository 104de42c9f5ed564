/*
 * Answers outlines for the outline commands. chapter_outline resolves one item to a path and hands
 * the revision and the from and to values to outline::chapter_paragraphs. book_outline gathers
 * every document of a scope and the scope's folder, then passes both to outline::outline_book.
 */
#include "ipc/outline_commands.hpp"

#include "ipc/arguments.hpp"
#include "ipc/scope.hpp"
#include "outline/outline.hpp"

namespace penwick::ipc {

std::expected<std::vector<model::Paragraph>, std::string> chapter_outline(Writer& writer, const model::Item& at,
                                                                          std::string_view revision, std::uint64_t from,
                                                                          std::uint64_t to) {
  auto path = resolve_command_item(writer, at);
  if (!path) return std::unexpected(path.error());
  return outline::chapter_paragraphs(*path, revision, from, to);
}

std::expected<std::vector<model::OutlineEntry>, std::string> book_outline(Writer& writer, const model::Item& at) {
  // Documents are collected before the scope folder is resolved, and the first of the two to fail
  // ends the call; the resolved folder serves as the index folder.
  auto documents = collect_scope_documents(writer, at);
  if (!documents) return std::unexpected(documents.error());
  auto index_folder = resolve_command_scope(writer, at);
  if (!index_folder) return std::unexpected(index_folder.error());
  return outline::outline_book(*documents, *index_folder);
}

Reply run_chapter_outline(App& app, const json::Value& arguments) {
  // from and to are decoded as integers and passed unchanged; their meaning is left to
  // chapter_paragraphs.
  auto decoded = decode_arguments<ItemArgument, StringArgument, IntegerArgument, IntegerArgument>(
      arguments, "chapter_outline", {"at", "revision", "from", "to"});
  if (!decoded) return error_reply(decoded.error());
  const auto& [at, revision, from, to] = *decoded;
  auto lines = chapter_outline(app.writer, at, revision, from, to);
  if (!lines) return error_reply(lines.error());
  return json_or_error(model::write_chapter_outline(*lines));
}

Reply run_book_outline(App& app, const json::Value& arguments) {
  auto decoded = decode_arguments<ItemArgument>(arguments, "book_outline", {"at"});
  if (!decoded) return error_reply(decoded.error());
  auto entries = book_outline(app.writer, std::get<0>(*decoded));
  if (!entries) return error_reply(entries.error());
  return json_or_error(model::write_book_outline(*entries));
}

}  // namespace penwick::ipc
