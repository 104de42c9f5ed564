/*
 * Turns a scope item into what the index commands need: the index folder of its root, or the
 * documents it covers with their absolute paths. Both public functions run inside with_workspace,
 * so the lock is held only for the call. collect_scope_documents resolves the item first and
 * answers a single regular file directly. Otherwise it walks the root's tree and keeps the
 * documents whose rel lies under the item's rel.
 */
#include "ipc/scope.hpp"

#include <algorithm>

#include "library/tree.hpp"
#include "platform/file_system.hpp"

namespace penwick::ipc {
namespace {

using Documents = std::vector<search::ScopeDocument>;

// `root` / `rel` as text, joined as std::filesystem::path joins them.
std::string joined_path(const fs::path& root, std::string_view rel) {
  // A separator is added only when the root text lacks one, so "/lib" and "/lib/" joined with
  // "a/b.md" both give "/lib/a/b.md".
  std::string path = root.native();
  if (!path.ends_with('/')) path += '/';
  path += rel;
  return path;
}

// The documents of the tree's root `item.root` that lie under `item.rel`.
// Titles are not read: a scope needs only the documents and their order.
std::expected<Documents, std::string> documents_below(library::Workspace& workspace, const model::Item& item) {
  auto root = library::root_tree(workspace, item.root, library::Titles::none);
  if (!root) return std::unexpected(root.error());
  // The trailing slash keeps a sibling such as "notes2/x" out of the scope "notes".
  const std::string prefix = item.rel + "/";
  const auto in_scope = [&](const model::Node& node) {
    // An empty rel is the root itself and takes every document; folder nodes never enter the list.
    return !node.folder && (item.rel.empty() || node.rel.starts_with(prefix));
  };
  Documents documents;
  documents.reserve(std::ranges::count_if(root->nodes, in_scope));
  for (model::Node& node : root->nodes) {
    if (!in_scope(node)) continue;
    std::string path = joined_path(root->path, node.rel);
    // The path is joined before node.rel is moved out of the tree, which this function owns and
    // discards.
    documents.push_back({{item.root, std::move(node.rel)}, std::move(path)});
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
    // With links not followed, only a plain regular file counts as a single document; every other
    // kind, folders included, is listed through the tree.
    auto kind = platform::entry_kind(*path, platform::Links::no_follow);
    if (!kind) return std::unexpected(kind.error());
    if (*kind == platform::EntryKind::regular) return Documents{{item, *path}};
    return documents_below(workspace, item);
  });
}

}  // namespace penwick::ipc
