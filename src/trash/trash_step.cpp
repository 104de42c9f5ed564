#include "files/files.hpp"
#include "library/metadata_folder.hpp"
#include "platform/folders.hpp"
#include "trash/steps.hpp"

namespace penwick::trash {
namespace {

constexpr std::string_view trash_step_name = ".penwick-trash-step.json";
// Far above what a record holds: a key, a rel and two numbers.
constexpr std::uint64_t most_step_bytes = 64 << 10;

std::expected<fs::path, std::string> trash_step_path(const fs::path& root_folder) {
  auto metadata = library::own_metadata_path(root_folder);
  if (!metadata) return std::unexpected(metadata.error());
  return *metadata / trash_step_name;
}

}  // namespace

const json::Record<TrashStep>& description(std::type_identity<TrashStep>) {
  using namespace json;
  static constexpr Field<TrashStep> fields[] = {
      field<&TrashStep::key, String>("key"),
      field<&TrashStep::rel, String>("rel"),
      field<&TrashStep::device, U64>("device"),
      field<&TrashStep::inode, U64>("inode"),
  };
  static constexpr Record<TrashStep> record{.name = "TrashStep", .fields = fields, .forms = Forms::object_only};
  return record;
}

std::expected<PendingTrashStep, std::string> PendingTrashStep::write(const fs::path& root_folder,
                                                                    const std::string& key, const std::string& rel,
                                                                    const fs::path& entry) {
  auto identity = platform::identity_of(entry);
  if (!identity) return std::unexpected(identity.error());
  auto text = json::write_text<json::RecordOf<TrashStep>>(
      {.key = key, .rel = rel, .device = identity->device, .inode = identity->inode}, json::Style::compact);
  if (!text) return std::unexpected(text.error());
  auto path = trash_step_path(root_folder);
  if (!path) return std::unexpected(path.error());
  if (auto made = platform::create_folders(path->parent_path()); !made) return std::unexpected(made.error());
  if (auto written = files::write_new_file(*path, *text); !written) return std::unexpected(written.error());
  return PendingTrashStep(std::move(*path));
}

PendingTrashStep::~PendingTrashStep() {
  if (!path_.empty()) (void)platform::remove_file(path_);
}

std::expected<std::optional<TrashStep>, std::string> read_trash_step(const fs::path& root_folder) {
  auto path = trash_step_path(root_folder);
  if (!path) return std::unexpected(path.error());
  auto bytes = platform::read_small_file(*path, most_step_bytes);
  if (!bytes) return std::unexpected(bytes.error());
  if (!*bytes) return std::optional<TrashStep>();
  auto step = json::read_text<json::RecordOf<TrashStep>>(**bytes);
  if (!step) return std::optional<TrashStep>();
  return std::optional<TrashStep>(std::move(*step));
}

std::expected<void, std::string> remove_trash_step(const fs::path& root_folder) {
  auto path = trash_step_path(root_folder);
  if (!path) return std::unexpected(path.error());
  auto kind = platform::entry_kind_if_present(*path, platform::Links::no_follow);
  if (!kind) return std::unexpected(kind.error());
  if (!*kind) return {};
  return platform::remove_file(*path);
}

}  // namespace penwick::trash
