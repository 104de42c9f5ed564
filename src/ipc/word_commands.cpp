// prepare_word: claim the slot -> resolve -> read and compare the revision ->
// read the stored typesetting -> lay out -> store if still current.
#include "ipc/word_commands.hpp"

#include "files/files.hpp"
#include "ipc/arguments.hpp"
#include "ipc/stored_typography.hpp"
#include "text/lines.hpp"
#include "text/revision.hpp"
#include "typography/styles.hpp"

namespace penwick::ipc {
namespace {

using WordStyleArgument = json::RecordOf<model::WordStyle>;

// The bands and title-line flag the layout takes from the stored record.
struct LayoutTypesetting {
  // The bands usable for this revision; empty when the document has no stored record.
  model::Styles styles;
  // Defaults to false when the document has no stored record.
  bool title_line = false;
};

std::expected<LayoutTypesetting, std::string> layout_typesetting(Writer& writer, const model::Item& at,
                                                                 std::string_view revision,
                                                                 std::string_view normalized_text) {
  // The whole typography map is read in one lock span, then searched here without the lock.
  auto typography = read_root_typography(writer, at.root);
  if (!typography) return std::unexpected(typography.error());
  const auto record = typography->find(at.rel);
  // A document with no stored record is laid out with no bands and no title line.
  if (record == typography->end()) return LayoutTypesetting{};
  // The title-line flag is kept whatever the record's revision, while the bands pass through
  // usable_styles, which judges them against the revision and the normalised text.
  return LayoutTypesetting{typography::usable_styles(record->second, revision, normalized_text),
                           record->second.title_line};
}

}  // namespace

std::expected<model::PreparedPreview, std::string> prepare_word(App& app, const model::Item& at,
                                                                std::string_view revision,
                                                                const model::WordStyle& style, std::string_view token,
                                                                const word_preview::CancelFlag& cancel) {
  // The lock is held only while the item is resolved; the read below and the layout run unlocked.
  auto path = resolve_command_item(app.writer, at);
  if (!path) return std::unexpected(path.error());
  auto bytes = files::read_text_file(*path);
  if (!bytes) return std::unexpected(bytes.error());
  // Comparing before the layout means a stale request costs one read and no layout work.
  if (text::content_revision(*bytes) != revision) return std::unexpected(std::string(files::conflict));
  const std::string normalized = text::normalize_newlines(*bytes);
  *bytes = std::string();  // the layout's own copy will be the third: free the first now
  // The stored bands are fetched after the read, so they are judged against the text just read.
  auto typesetting = layout_typesetting(app.writer, at, revision, normalized);
  if (!typesetting) return std::unexpected(typesetting.error());

  // The cancel flag is handed to the layout here as well as to store_layout below.
  auto layout = word_layout::layout_lines(normalized, style, typesetting->styles, typesetting->title_line, *cancel);
  if (!layout) return std::unexpected(layout.error());
  // The reply's parts are copied out before the layout is moved into the preview store.
  model::PreparedPreview answer{layout->flow, layout->metrics, layout->starts};
  // store_layout sees the cancel flag again, so a preparation that was superseded or released
  // during layout fails here instead of storing.
  if (auto stored = word_preview::store_layout(app.preview, token, cancel, std::move(*layout)); !stored) {
    return std::unexpected(stored.error());
  }
  return answer;
}

Started start_prepare_word(App& app, const json::Value& arguments) {
  auto decoded = decode_arguments<ItemArgument, StringArgument, WordStyleArgument, StringArgument>(
      arguments, "prepare_word", {"at", "revision", "style", "token"});
  if (!decoded) return error_reply(decoded.error());
  // The slot for the token is claimed on the dispatcher's thread, before the pool task is queued,
  // so any preparation or release the dispatcher handles next finds this one registered.
  auto cancel = word_preview::begin_preparation(app.preview, std::get<3>(*decoded));
  if (!cancel) return error_reply(cancel.error());
  // The task captures app by reference and the decoded arguments by value, so app must outlive the
  // pool task.
  return PoolTask([&app, decoded = std::move(*decoded), cancel = std::move(*cancel)] {
    const auto& [at, revision, style, token] = decoded;
    auto prepared = prepare_word(app, at, revision, style, token, cancel);
    if (!prepared) return error_reply(prepared.error());
    return json_reply(model::write_prepared_preview(*prepared));
  });
}

Reply run_word_pages(App& app, const json::Value& arguments) {
  auto decoded = decode_arguments<StringArgument, IntegerArgument, IntegerArgument>(arguments, "word_pages",
                                                                                    {"token", "first", "count"});
  if (!decoded) return error_reply(decoded.error());
  const auto& [token, first, count] = *decoded;
  // Pages are served from the stored layout alone; neither the writer state nor the file is
  // touched.
  return json_or_error(word_preview::pages(app.preview, token, first, count));
}

Started start_release_word(App& app, const json::Value& arguments) {
  auto decoded = decode_arguments<StringArgument>(arguments, "release_word", {"token"});
  if (!decoded) return error_reply(decoded.error());
  // Release runs within the dispatcher's call; a preparation still running for the token then
  // fails when it tries to store.
  if (auto released = word_preview::release(app.preview, std::get<0>(*decoded)); !released) {
    return error_reply(released.error());
  }
  return json_reply("null");
}

}  // namespace penwick::ipc
