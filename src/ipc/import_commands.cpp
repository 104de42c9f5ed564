/*
 * Turns outside files into new Markdown documents in two phases. convert_all reads and converts
 * every path with no lock held, choosing the reader by lower-cased extension and naming each
 * result from its file's stem. Only when every file has converted does import_paths take the
 * workspace lock and let create_all create the documents in order and rebuild the tree.
 * import_files feeds it from the open dialog and collect_drop from the paths kept in the writer
 * state, and imported_reply turns the shared Imported result into a reply.
 */
#include "ipc/import_commands.hpp"

#include "entries/entries.hpp"
#include "ipc/arguments.hpp"
#include "library/names.hpp"
#include "library/tree.hpp"
#include "platform/file_system.hpp"
#include "publish/docx_reader.hpp"
#include "search/pdf_text.hpp"
#include "text/utf8.hpp"

namespace penwick::ipc {
namespace {

// One file made ready to become a document.
struct PendingDocument {
  // Already made safe and ending in ".md" by document_name; creating the entry may still move it
  // to a free name in the folder.
  std::string name;
  std::string text;
};

// Only ASCII letters change; every other byte, including those of multi-byte UTF-8 sequences,
// passes through untouched.
std::string ascii_lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The last component's part after its last "." (none for a name whose only
// "." leads it), lower-cased; empty when missing or not UTF-8.
std::string lowered_extension(const fs::path& path) {
  // extension() keeps the leading dot, so a nonempty result starts with "." and substr(1) drops
  // it: "Draft.MD" gives ".MD", then "md".
  const std::string dotted = path.extension().native();
  if (dotted.empty() || text::validate_utf8(dotted)) return {};
  return ascii_lower(dotted.substr(1));
}

std::expected<std::string, std::string> read_plain_text(const fs::path& path) {
  auto bytes = platform::read_regular_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  // The bytes are stored exactly as read; failing UTF-8 validation is answered as import_format
  // rather than as a read error.
  if (text::validate_utf8(*bytes)) return std::unexpected(std::string(import_format));
  return bytes;
}

std::expected<std::string, std::string> converted_text(const fs::path& path) {
  const std::string extension = lowered_extension(path);
  // Matching happens after lower-casing, so "NOTES.TXT" is read as plain text; an empty extension
  // matches nothing and falls through to import_format.
  if (extension == "md" || extension == "markdown" || extension == "txt") return read_plain_text(path);
  if (extension == "docx") return publish::read_docx(path);
  if (extension == "pdf") return search::extract_pdf_text(path);
  return std::unexpected(std::string(import_format));
}

std::string document_name(const fs::path& path) {
  const std::string stem = path.stem().native();
  // An empty or non-UTF-8 stem falls back to "Manuscript"; for example "Chapter 3.docx" is named
  // from "Chapter 3" made safe, plus ".md".
  const bool usable = !stem.empty() && !text::validate_utf8(stem);
  return library::safe_file_stem(usable ? stem : "Manuscript") + ".md";
}

std::expected<std::vector<PendingDocument>, std::string> convert_all(const std::vector<fs::path>& paths) {
  std::vector<PendingDocument> pending;
  pending.reserve(paths.size());
  // The first failing path ends the loop, so later files are never read and, since nothing is
  // created until all convert, the library is untouched.
  for (const fs::path& path : paths) {
    auto text = converted_text(path);
    if (!text) return std::unexpected(text.error());
    pending.push_back({document_name(path), std::move(*text)});
  }
  return pending;
}

// `dir` is resolved afresh for each document, so one made there meanwhile
// only moves the import to the next free name.
std::expected<model::Outcome, std::string> create_all(library::Workspace& workspace, const model::Item& dir,
                                                      const std::vector<PendingDocument>& pending) {
  // Stays empty only for an empty list, which import_paths never passes in.
  std::optional<model::Item> last;
  for (const PendingDocument& document : pending) {
    auto created = entries::create_entry(workspace, dir, document.name, document.text);
    if (!created) return std::unexpected(created.error());
    last = std::move(*created);
  }
  // Built while the caller still holds the workspace lock, so it shows every document created in
  // this loop.
  auto tree = library::workspace_tree(workspace);
  if (!tree) return std::unexpected(tree.error());
  return model::Outcome{std::move(*tree), std::move(last)};
}

FileFilter manuscript_filter(model::Format format) {
  switch (format) {
    case model::Format::md:
      return {"Manuscript", {"md", "markdown"}};
    case model::Format::txt:
      return {"Manuscript", {"txt"}};
    case model::Format::doc:
      return {"Manuscript", {"docx", "doc"}};
    case model::Format::pdf:
      return {"Manuscript", {"pdf"}};
  }
  // Reached only for a value outside the enumerated formats; the filter then names no extensions.
  return {"Manuscript", {}};
}

Reply imported_reply(const Imported& imported) {
  if (!imported) return error_reply(imported.error());
  if (!*imported) return json_reply("null");
  return json_or_error(model::write_outcome(**imported));
}

}  // namespace

Imported import_paths(Writer& writer, const model::Item& dir, const std::vector<fs::path>& paths) {
  auto pending = convert_all(paths);
  if (!pending) return std::unexpected(pending.error());
  // With nothing to import the workspace lock is never taken.
  if (pending->empty()) return std::nullopt;
  auto outcome = with_workspace(writer, [&](library::Workspace& workspace) {
    return create_all(workspace, dir, *pending);
  });
  if (!outcome) return std::unexpected(outcome.error());
  return std::move(*outcome);
}

Imported import_files(Writer& writer, Dialogs& dialogs, const model::Item& dir, model::Format format, bool en) {
  auto chosen = dialogs.open_files(en ? "Import manuscripts" : "导入文稿", manuscript_filter(format));
  if (!chosen) return std::unexpected(chosen.error());
  // An empty choice, as from a cancelled dialog, imports nothing and is answered with none.
  if (chosen->empty()) return std::nullopt;
  return import_paths(writer, dir, *chosen);
}

Imported collect_drop(Writer& writer, const model::Item& dir) {
  std::vector<fs::path> paths;
  {
    auto dropped = writer.dropped.lock();
    if (!dropped) return std::unexpected(dropped.error());
    paths = std::exchange(**dropped, {});
  }
  return import_paths(writer, dir, paths);
}

Reply run_import_files(App& app, const json::Value& arguments) {
  auto decoded = decode_arguments<ItemArgument, model::FormatCodec, BoolArgument>(arguments, "import_files",
                                                                                  {"dir", "format", "en"});
  if (!decoded) return error_reply(decoded.error());
  const auto& [dir, format, en] = *decoded;
  return imported_reply(import_files(app.writer, app.dialogs, dir, format, en));
}

Reply run_collect_drop(App& app, const json::Value& arguments) {
  auto decoded = decode_arguments<ItemArgument, BoolArgument>(arguments, "collect_drop", {"dir", "en"});
  if (!decoded) return error_reply(decoded.error());
  return imported_reply(collect_drop(app.writer, std::get<0>(*decoded)));
}

}  // namespace penwick::ipc
