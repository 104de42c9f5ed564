// Deciding rels from their folders' listings.
#include "library/resolvable.hpp"

#include <climits>

#include "library/names.hpp"
#include "platform/folders.hpp"

namespace penwick::library {

using platform::EntryKind;

bool ResolvableRels::resolves(std::string_view rel) {
  switch (from_listings(rel)) {
    case Verdict::resolves: return true;
    case Verdict::missing: return false;
    case Verdict::undecided: break;
  }
  return resolver_.resolve(rel).has_value();
}

// Walks the rel's segments as the resolver looks at them, each one found in
// its folder's listing: a name missing where the file system matches names
// by their bytes, or one below a file, fails there as its look would; a link
// leaves the rest to the resolver.
ResolvableRels::Verdict ResolvableRels::from_listings(std::string_view rel) {
  if (rel.empty() || !validate_rel(rel)) return Verdict::undecided;
  if (resolver_.root().native().size() + 1 + rel.size() >= PATH_MAX) return Verdict::undecided;
  for (std::size_t start = 0;;) {
    const Listing* listing = listing_of(rel.substr(0, start == 0 ? 0 : start - 1));
    if (!listing) return Verdict::undecided;
    const std::size_t slash = rel.find('/', start);
    const auto entry = listing->entries.find(std::string(rel.substr(start, slash - start)));
    if (entry == listing->entries.end()) return listing->exact_names ? Verdict::missing : Verdict::undecided;
    if (entry->second == EntryKind::link) return Verdict::undecided;
    if (slash == std::string_view::npos) return Verdict::resolves;
    if (entry->second != EntryKind::folder) return Verdict::missing;
    start = slash + 1;
  }
}

const ResolvableRels::Listing* ResolvableRels::listing_of(std::string_view folder_rel) {
  auto known = listings_.find(folder_rel);
  if (known == listings_.end()) {
    const fs::path folder = folder_rel.empty() ? resolver_.root() : resolver_.root() / folder_rel;
    std::optional<Listing> listing;
    // A folder that can be read but not searched lists names that cannot be
    // looked at; "." inside it is looked up exactly as they would be.
    auto entries = platform::list_folder(folder);
    if (entries && platform::entry_kind(folder / ".", platform::Links::no_follow)) {
      listing.emplace(Listing{.exact_names = platform::finds_names_by_exact_bytes(folder)});
      for (platform::FolderEntry& entry : *entries) listing->entries.emplace(std::move(entry.name), entry.kind);
    }
    known = listings_.emplace(std::string(folder_rel), std::move(listing)).first;
  }
  return known->second ? &*known->second : nullptr;
}

}  // namespace penwick::library
