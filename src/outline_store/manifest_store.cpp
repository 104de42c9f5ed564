// Loading and saving a root's manifest, and mirroring its order lists into
// the folder-order database.
#include "outline_store/manifest_store.hpp"

#include <chrono>
#include <cstdint>
#include <map>
#include <utility>

#include "database/database.hpp"
#include "errors/codes.hpp"
#include "files/files.hpp"
#include "platform/file_system.hpp"
#include "platform/folders.hpp"
#include "platform/leftovers.hpp"
#include "platform/metadata.hpp"
#include "text/revision.hpp"

namespace penwick::outline_store {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view order_table =
    "directory_order(parent TEXT, name TEXT, position INTEGER, PRIMARY KEY(parent,name))";
// OR IGNORE: of a name listed twice in one folder, the first position stays.
constexpr std::string_view insert_order_row = "INSERT OR IGNORE INTO directory_order VALUES(?,?,?)";
// How long a synchronisation waits for another connection's lock.
constexpr std::chrono::milliseconds order_busy_timeout{5'000};

fs::path manifest_path(const fs::path& root) { return root / ".novel" / "manifest.json"; }

// The file's bytes: pretty JSON and one line end.
std::expected<std::string, std::string> manifest_text(const model::Manifest& manifest) {
  auto text = model::write_manifest(manifest, json::Style::pretty);
  if (!text) return std::unexpected(text.error());
  text->push_back('\n');
  return text;
}

// The length of the manifest file now; 0 when there is none, or when it
// cannot be looked at (writing it will tell why).
std::uint64_t current_bytes(const fs::path& manifest) {
  auto metadata = platform::file_metadata(manifest);
  return metadata ? metadata->size : 0;
}

// A step that adds records may still save a full manifest that does not
// grow: an unchanged save, a shorter idea in place of a longer one.
std::expected<void, std::string> keep_bound(const fs::path& manifest, std::uint64_t bytes, RecordChange change) {
  const bool fits =
      bytes <= most_readable_manifest_bytes &&
      (change == RecordChange::moves_or_removes || bytes <= most_manifest_bytes || bytes <= current_bytes(manifest));
  if (!fits) return std::unexpected(std::string(manifest_full));
  return {};
}

// A manifest reached through a link could be another root's, or any file.
// A path that cannot be looked at passes: reading it decides. Anything that
// is neither a file, a folder nor a link (a FIFO would block the reader
// forever) is refused as no plain file.
std::expected<void, std::string> refuse_links(const fs::path& manifest) {
  auto file_kind = platform::entry_kind(manifest, platform::Links::no_follow);
  if (file_kind && *file_kind == platform::EntryKind::link) return std::unexpected(std::string(errors::invalid_path));
  auto folder_kind = platform::entry_kind(manifest.parent_path(), platform::Links::no_follow);
  if (folder_kind && *folder_kind == platform::EntryKind::link) {
    return std::unexpected(std::string(errors::invalid_path));
  }
  if (file_kind && *file_kind == platform::EntryKind::other) return std::unexpected(std::string(files::not_plain_file));
  return {};
}

std::expected<void, std::string> insert_order_rows(database::Statement& insert, const model::OrderLists& order) {
  for (const auto& [parent, names] : order) {
    for (std::size_t position = 0; position < names.size(); ++position) {
      if (auto bound = insert.bind_text(1, parent); !bound) return bound;
      if (auto bound = insert.bind_text(2, names[position]); !bound) return bound;
      if (auto bound = insert.bind_int64(3, static_cast<std::int64_t>(position)); !bound) return bound;
      if (auto stepped = insert.step(); !stepped) return std::unexpected(stepped.error());
      if (auto reset = insert.reset(); !reset) return reset;
    }
  }
  return {};
}

// Whether the table is ours and holds exactly the rows the order lists
// give: text, text and integer, of a name listed twice its first position.
std::expected<bool, std::string> table_holds(database::Connection& connection, const model::OrderLists& order) {
  auto schema = connection.prepare("SELECT sql FROM sqlite_schema WHERE type='table' AND name='directory_order'");
  if (!schema) return std::unexpected(schema.error());
  auto defined = schema->step();
  if (!defined) return std::unexpected(defined.error());
  // SQLite keeps the definition as it was made, without "IF NOT EXISTS".
  if (*defined == database::Step::done || schema->column_text(0) != "CREATE TABLE " + std::string(order_table)) {
    return false;
  }
  std::map<std::pair<std::string_view, std::string_view>, std::int64_t> wanted;
  for (const auto& [parent, names] : order) {
    for (std::size_t position = 0; position < names.size(); ++position) {
      wanted.emplace(std::pair<std::string_view, std::string_view>(parent, names[position]),
                     static_cast<std::int64_t>(position));
    }
  }
  // Text sorts by its bytes in SQLite as in the map.
  auto rows = connection.prepare(
      "SELECT parent,name,position,typeof(parent)||typeof(name)||typeof(position) FROM directory_order "
      "ORDER BY parent,name");
  if (!rows) return std::unexpected(rows.error());
  auto next = wanted.begin();
  for (;;) {
    auto stepped = rows->step();
    if (!stepped) return std::unexpected(stepped.error());
    if (*stepped == database::Step::done) return next == wanted.end();
    if (next == wanted.end() || rows->column_text(3) != "texttextinteger" ||
        rows->column_text(0) != next->first.first || rows->column_text(1) != next->first.second ||
        rows->column_int64(2) != next->second) {
      return false;
    }
    ++next;
  }
}

}  // namespace

std::expected<model::Materials, std::string> load_manifest(const RootContext& root) {
  const fs::path path = manifest_path(root.root);
  if (auto checked = refuse_links(path); !checked) return std::unexpected(checked.error());
  auto bytes = platform::read_small_file(path, most_readable_manifest_bytes);
  if (!bytes) return std::unexpected(bytes.error());
  if (!*bytes) return model::Materials{};

  // The reader's own message would only confuse: the interface shows one text
  // for every manifest it cannot understand.
  std::string revision = text::content_revision(**bytes);
  // The reader keeps the text itself: the bytes are not held twice.
  auto manifest = model::read_manifest(std::move(**bytes));
  if (!manifest) return std::unexpected(std::string(manifest_invalid));
  if (manifest->version != 1) return std::unexpected(std::string(manifest_version));
  return model::Materials{std::move(*manifest), std::move(revision)};
}

std::expected<void, std::string> save_manifest(const RootContext& root, const model::Manifest& manifest,
                                               std::optional<std::string_view> expected_revision, RecordChange change) {
  auto text = manifest_text(manifest);
  if (!text) return std::unexpected(text.error());
  const fs::path path = manifest_path(root.root);
  if (auto fits = keep_bound(path, text->size(), change); !fits) return fits;
  if (auto made = platform::create_folders(path.parent_path()); !made) return made;
  platform::remove_leftovers(path.parent_path(), platform::Place::programs_folder);
  if (expected_revision) {
    auto written = files::write_file_if_unchanged(path, *expected_revision, *text);
    if (!written) return std::unexpected(written.error());
  } else {
    if (auto written = files::write_new_file(path, *text); !written) return written;
  }
  // The manifest is the record; the table only mirrors it and is rewritten
  // at the next save or workspace load, so its failure does not fail the save.
  (void)sync_directory_order(root.index, manifest);
  return {};
}

std::expected<void, std::string> check_manifest_room(const RootContext& root, const model::Manifest& manifest,
                                                     RecordChange change) {
  auto text = manifest_text(manifest);
  if (!text) return std::unexpected(text.error());
  return keep_bound(manifest_path(root.root), text->size(), change);
}

bool manifest_is_full(const RootContext& root) { return current_bytes(manifest_path(root.root)) > most_manifest_bytes; }

std::expected<void, std::string> touch_manifest(const RootContext& root) {
  auto materials = load_manifest(root);
  if (!materials) return std::unexpected(materials.error());
  return save_manifest(root, materials->manifest, materials->revision, RecordChange::moves_or_removes);
}

std::expected<void, std::string> sync_directory_order(const fs::path& index_folder, const model::Manifest& manifest) {
  auto connection = database::open_cache(index_folder, "project.sqlite");
  if (!connection) return std::unexpected(connection.error());
  // Another process's synchronisation is waited for, not taken for a failure
  // that leaves the table behind the manifest.
  if (auto waits = connection->set_busy_timeout(order_busy_timeout); !waits) return waits;
  // Any failure below rolls the transaction back, so the table keeps the
  // rows of the last synchronisation that went through. IMMEDIATE: the
  // transaction reads before it writes, and a read transaction that turns
  // into a write one fails at once when another connection writes, without
  // waiting.
  auto transaction = database::Transaction::begin(*connection, "BEGIN IMMEDIATE");
  if (!transaction) return std::unexpected(transaction.error());
  // Rows that are already there are not written again: every load of the
  // workspace syncs, and a write costs the journal and its syncs.
  auto holds = table_holds(*connection, manifest.order);
  if (!holds) return std::unexpected(holds.error());
  if (*holds) return transaction->commit();
  if (auto created = connection->execute("CREATE TABLE IF NOT EXISTS " + std::string(order_table) +
                                         "; DELETE FROM directory_order;");
      !created) {
    return created;
  }
  {
    auto insert = connection->prepare(insert_order_row);
    if (!insert) return std::unexpected(insert.error());
    if (auto inserted = insert_order_rows(*insert, manifest.order); !inserted) return inserted;
  }
  return transaction->commit();
}

}  // namespace penwick::outline_store
