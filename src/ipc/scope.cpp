#include "ipc/scope.hpp"

#include <algorithm>

#include "library/tree.hpp"
#include "platform/file_system.hpp"

namespace penwick::ipc {
namespace {

using Documents = std::vector<search::ScopeDocument>;

// The documents of the tree's root `item.root` that lie under `item.rel`.
// Titles are not read: a scope needs only the documents and their order.
std::expected<Documents, std::string> documents_below(library::Workspace& workspace, const model::Item& item) {
  auto tree = library::workspace_tree(workspace, library::Titles::none);
  if (!tree) return std::unexpected(tree.error());
  const auto root = std::ranges::find(tree->roots, item.root, &model::Root::id);
  if (root == tree->roots.end()) return std::unexpected(std::string(library::unknown_root));
  const std::string prefix = item.rel + "/";
  Documents documents;
  for (const model::Node& node : root->nodes) {
    if (node.folder || (!item.rel.empty() && !node.rel.starts_with(prefix))) continue;
    documents.push_back({{item.root, node.rel}, root->path / node.rel});
  }
  return documents;
}

}  // namespace

std::expected<fs::path, std::string> resolve_command_scope(Writer& writer, const model::Item& item) {
  return with_workspace(writer, [&](const library::Workspace& workspace) -> std::expected<fs::path, std::string> {
    auto context = library::root_context(workspace, item.root);
    if (!context) return std::unexpected(context.error());
    return context->index;
  });
}

std::expected<Documents, std::string> collect_scope_documents(Writer& writer, const model::Item& item) {
  return with_workspace(writer, [&](library::Workspace& workspace) -> std::expected<Documents, std::string> {
    auto path = library::resolve_item(workspace, item);
    if (!path) return std::unexpected(path.error());
    auto kind = platform::entry_kind(*path, platform::Links::no_follow);
    if (!kind) return std::unexpected(kind.error());
    if (*kind == platform::EntryKind::regular) return Documents{{item, *path}};
    return documents_below(workspace, item);
  });
}

}  // namespace penwick::ipc
