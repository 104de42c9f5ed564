// export_text: list the scope -> default name -> save dialog -> check the
// target -> the target's revision -> stored typesetting -> join the
// documents -> convert -> write.
#include "ipc/export_commands.hpp"

#include "errors/codes.hpp"
#include "files/files.hpp"
#include "ipc/arguments.hpp"
#include "ipc/scope.hpp"
#include "ipc/stored_typography.hpp"
#include "manuscript_style/manuscript_style.hpp"
#include "platform/file_system.hpp"
#include "platform/folders.hpp"
#include "publish/docx_writer.hpp"
#include "text/lines.hpp"
#include "text/revision.hpp"
#include "text/utf8.hpp"
#include "typography/styles.hpp"

namespace penwick::ipc {
namespace {

using search::ScopeDocument;

std::string_view extension_of(model::Format format) {
  switch (format) {
    case model::Format::md: return "md";
    case model::Format::txt: return "txt";
    case model::Format::doc: return "docx";
    case model::Format::pdf: return "pdf";
  }
  // Reached only if `format` holds a value outside the four named cases; it falls back to
  // Markdown's extension.
  return "md";
}

// The last segment of the rel without its extension (a leading dot is no
// extension's), or the root's name.
std::string base_name(const model::Item& at, bool en) {
  if (at.rel.empty()) return en ? "Library" : "文稿箱";
  const std::string_view rel = at.rel;
  // rfind gives npos when the rel has no slash, and npos + 1 wraps to 0, so the whole rel becomes
  // the segment. For example, "notes/ch1.md" gives "ch1", ".draft" stays ".draft", and "a/" leaves
  // an empty stem and so "Manuscript".
  const std::string_view segment = rel.substr(rel.rfind('/') + 1);
  const std::size_t dot = segment.rfind('.');
  const std::string_view stem = dot == std::string_view::npos || dot == 0 ? segment : segment.substr(0, dot);
  return stem.empty() ? "Manuscript" : std::string(stem);
}

// The chosen path in its canonical folder, the form the sources are compared in.
std::expected<fs::path, std::string> canonical_target(const fs::path& chosen) {
  const fs::path name = chosen.filename();
  // A bare name, a trailing slash or a dot segment leaves no folder to canonicalise into, so the
  // path is refused as invalid.
  if (!chosen.has_parent_path() || name.empty() || name == "." || name == "..") {
    return std::unexpected(std::string(errors::invalid_path));
  }
  // Only the folder is canonicalised, because the chosen file may not exist yet; the name is
  // appended as typed.
  auto folder = platform::canonical_path(chosen.parent_path());
  if (!folder) return std::unexpected(folder.error());
  return *folder / name;
}

bool is_export_source(const fs::path& target, const std::vector<ScopeDocument>& documents) {
  return std::ranges::any_of(documents, [&](const ScopeDocument& document) {
    // A source whose path cannot be canonicalised counts as no match rather than as an error.
    const auto source = platform::canonical_path(document.path);
    return source && *source == target;
  });
}

struct Joined {
  std::string text;
  std::vector<std::size_t> title_starts;
  model::Styles styles;
};

// The documents' normalised texts, each on lines of its own, with the title
// positions of their stored title lines and, when `with_bands`, their stored
// bands moved to where each text begins. Bands are taken only from a record
// of the document's present revision that fits its text.
std::expected<Joined, std::string> join_documents(const std::vector<ScopeDocument>& documents,
                                                  const model::Typography& typography, bool with_bands) {
  Joined joined;
  std::size_t offset = 0;  // UTF-16 units, counted only when there is typesetting to place
  for (const ScopeDocument& document : documents) {
    // Each document starts on a line of its own; the added separator counts as one UTF-16 unit of
    // offset.
    if (!joined.text.empty() && !joined.text.ends_with('\n')) {
      joined.text += '\n';
      ++offset;
    }
    auto bytes = files::read_text_file(document.path);
    if (!bytes) return std::unexpected(bytes.error());
    const std::string text = text::normalize_newlines(*bytes);
    if (!typography.empty()) {
      if (const auto record = typography.find(document.item.rel); record != typography.end()) {
        // The title start is the document's UTF-16 offset in the joined text; for example, a
        // second document after "ab\n" begins at 3. An empty text gets no title start.
        if (record->second.title_line && !text.empty()) joined.title_starts.push_back(offset);
        if (with_bands) {
          // The revision is hashed from the raw bytes as read from disk, the same form
          // read_document hashes, while the bands are checked against the normalised text.
          const std::string revision = text::content_revision(*bytes);
          typography::append_shifted_styles(joined.styles, typography::usable_styles(record->second, revision, text),
                                            offset);
        }
      }
      // With no typography at all no offset is ever read, so counting is skipped.
      offset += text::utf16_units(text);
    }
    joined.text += text;
  }
  return joined;
}

// Every ATX heading line without its marks; everything else as it stands.
std::string plain_text(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  bool first = true;
  manuscript_style::for_each_line(text, [&](std::string_view line) {
    // The first line gets no leading break, so N lines are rejoined by N-1 single newlines.
    if (!first) plain += '\n';
    first = false;
    plain += manuscript_style::atx_heading(line).title;
  });
  return plain;
}

std::expected<std::string, std::string> converted(model::Format format, Joined joined,
                                                  const std::optional<model::WordStyle>& layout) {
  switch (format) {
    case model::Format::md: return std::move(joined.text);
    case model::Format::txt: return plain_text(joined.text);
    case model::Format::doc:
      // A missing layout falls back to a default-constructed WordStyle.
      return publish::write_docx(joined.text, layout.value_or(model::WordStyle{}), joined.styles, joined.title_starts);
    case model::Format::pdf: break;
  }
  // PDF is not converted here: it ends in the use_print_to_pdf error after the dialog has already
  // been answered.
  return std::unexpected(std::string(use_print_to_pdf));
}

}  // namespace

std::expected<bool, std::string> export_text(App& app, const model::Item& at, model::Format format, bool en,
                                             const std::optional<model::WordStyle>& layout) {
  auto documents = collect_scope_documents(app.writer, at);
  if (!documents) return std::unexpected(documents.error());
  // An empty scope fails before any dialog opens.
  if (documents->empty()) return std::unexpected(std::string(empty_folder));

  const std::string extension(extension_of(format));
  auto chosen = app.dialogs.save_file(en ? "Export" : "导出", base_name(at, en) + "." + extension,
                                      FileFilter{extension, {extension}});
  if (!chosen) return std::unexpected(chosen.error());
  // Cancelling is no error: the result is false, and nothing is read or written.
  if (!*chosen) return false;

  auto target = canonical_target(**chosen);
  if (!target) return std::unexpected(target.error());
  // A target that is one of the documents being exported is refused; canonical paths are compared,
  // so a different spelling of the same file is still caught.
  if (is_export_source(*target, *documents)) return std::unexpected(std::string(export_source));
  // The revision of whatever is now at the chosen path is read before joining and converting, and
  // is handed to write_over_present at the end.
  auto expected = files::present_revision(**chosen);
  if (!expected) return std::unexpected(expected.error());

  model::Typography typography;
  // Only Word and PDF read stored typesetting. Only Word takes its bands, while title starts
  // follow from any non-empty typography.
  if (format == model::Format::doc || format == model::Format::pdf) {
    auto stored = read_root_typography(app.writer, at.root);
    if (!stored) return std::unexpected(stored.error());
    typography = std::move(*stored);
  }
  auto joined = join_documents(*documents, typography, format == model::Format::doc);
  if (!joined) return std::unexpected(joined.error());
  auto bytes = converted(format, std::move(*joined), layout);
  if (!bytes) return std::unexpected(bytes.error());
  if (auto written = files::write_over_present(**chosen, *expected, *bytes); !written) {
    return std::unexpected(written.error());
  }
  return true;
}

Reply run_export_text(App& app, const json::Value& arguments) {
  auto decoded =
      decode_arguments<ItemArgument, model::FormatCodec, BoolArgument, json::Optional<json::RecordOf<model::WordStyle>>>(
          arguments, "export_text", {"at", "format", "en", "layout"});
  if (!decoded) return error_reply(decoded.error());
  const auto& [at, format, en, layout] = *decoded;
  auto exported = export_text(app, at, format, en, layout);
  if (!exported) return error_reply(exported.error());
  return json_reply(*exported ? "true" : "false");
}

}  // namespace penwick::ipc
