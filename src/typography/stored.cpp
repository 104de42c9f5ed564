/*
 * Reads and updates the typesetting records kept per document in the `typography` map of a root's
 * manifest. `load_typography` loads the manifest afresh and takes the map out of it, and
 * `load_stored` looks up one rel in that map. `typesetting_answer` turns a record into the answer
 * for an interface holding a given revision. `store_styles` does its token check, replacement or
 * removal inside `library::update_manifest`, so the check and the write act on the same loaded
 * manifest.
 */
#include "typography/stored.hpp"

#include "library/order_tags.hpp"
#include "outline_store/manifest_store.hpp"
#include "typography/styles.hpp"

namespace penwick::typography {
namespace {

// Answers a copy of the stored record, or none when `rel` has no entry.
std::optional<model::Stored> record_of(const model::Typography& typography, std::string_view rel) {
  const auto found = typography.find(std::string(rel));
  if (found == typography.end()) return std::nullopt;
  return found->second;
}

}  // namespace

std::expected<model::Typography, std::string> load_typography(const outline_store::RootContext& root) {
  auto materials = outline_store::load_manifest(root);
  if (!materials) return std::unexpected(materials.error());
  return std::move(materials->manifest.typography);
}

std::expected<std::optional<model::Stored>, std::string> load_stored(const outline_store::RootContext& root,
                                                                     std::string_view rel) {
  auto typography = load_typography(root);
  if (!typography) return std::unexpected(typography.error());
  return record_of(*typography, rel);
}

// No record gives a default `Typesetting`; otherwise the token and title-line flag always come
// along, and styles only when the revisions match. For example, a record stored for revision "a"
// and asked for at "b" answers empty styles but its token.
model::Typesetting typesetting_answer(const std::optional<model::Stored>& record, std::string_view revision) {
  if (!record) return {};
  model::Typesetting answer{{}, typesetting_token(record), record->title_line};
  if (record->revision == revision) answer.styles = record->styles;
  return answer;
}

std::expected<std::optional<std::string>, std::string> store_styles(const outline_store::RootContext& root,
                                                                     std::string_view rel, std::string_view revision,
                                                                     const std::optional<std::string>& token,
                                                                     const model::Styles& styles,
                                                                     std::optional<bool> title_line_given) {
  // Stays none when the record is removed, and is set only where a record is stored.
  std::optional<std::string> new_token;
  auto saved = library::update_manifest(
      root, outline_store::RecordChange::adds, [&](model::Manifest& manifest) -> std::expected<void, std::string> {
        const std::optional<model::Stored> current = record_of(manifest.typography, rel);
        // None compares equal to none, so creating a first record needs no token.
        if (typesetting_token(current) != token) return std::unexpected(std::string(type_conflict));
        // The given flag wins; otherwise the current record's flag, and false when there is no
        // record.
        const bool title_line = title_line_given.value_or(current && current->title_line);
        if (styles.empty() && !title_line) {
          manifest.typography.erase(std::string(rel));
          return {};
        }
        model::Stored record{std::string(revision), styles, title_line};
        new_token = model::typesetting_token(record);
        manifest.typography.insert_or_assign(std::string(rel), std::move(record));
        return {};
      });
  // `type_conflict` and save errors come back through `update_manifest` unchanged.
  if (!saved) return std::unexpected(saved.error());
  return new_token;
}

}  // namespace penwick::typography
