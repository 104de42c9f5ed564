// The root's materials as the trash, tags and ideas views see them: the
// manifest with the revision that a purge must name, and the trash as the
// next trash operation will settle it. An unfinished purge is finished
// first; the manifest is never written, so the views work on a manifest that
// cannot be written. Typesetting records are read per
// document elsewhere, so they stay out of the answer, and so do tags of
// entries that are gone.
#include "library/locks.hpp"
#include "library/order_tags.hpp"
#include "outline_store/manifest_store.hpp"
#include "trash/trash.hpp"

namespace penwick::trash {

std::expected<model::Materials, std::string> load_materials(const library::Workspace& workspace,
                                                            std::string_view root_id) {
  auto lock = library::lock_roots(workspace, {root_id});
  if (!lock) return std::unexpected(lock.error());
  auto root = library::root_context(workspace, root_id);
  if (!root) return std::unexpected(root.error());
  // Finished first, so that the entries shown are where a preview finds
  // them. Finishing never writes the manifest; when it fails, the views are
  // still answered, with the trash as finishing would leave it: a trash
  // problem must not take the ideas and tags with it.
  (void)finish_pending_purge(*root);
  auto materials = outline_store::load_manifest(*root);
  if (!materials) return std::unexpected(materials.error());

  model::Manifest& manifest = materials->manifest;
  if (auto settled = settle_trash_map(manifest, root->root); !settled) return std::unexpected(settled.error());
  manifest.typography.clear();
  for (auto& [key, metadata] : manifest.trash_metadata) metadata.typography.clear();
  library::keep_resolvable(manifest.tags, root_id, workspace);
  return materials;
}

}  // namespace penwick::trash
