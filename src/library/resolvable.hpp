// Which of the many rels of one root's manifest still name an entry: the
// answer `RootResolver::resolve` gives for each, found with one listing per
// folder the rels pass through instead of a look at every segment of every
// rel (a manifest may name hundreds of thousands of entries).
//
// Runs while the caller holds the workspace lock.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "library/workspace.hpp"
#include "platform/file_system.hpp"

namespace penwick::library {

class ResolvableRels {
 public:
  explicit ResolvableRels(const RootResolver& resolver) : resolver_(resolver) {}

  // Whether `resolver.resolve(rel)` succeeds. A rel the listings cannot
  // decide (the empty rel, one passing a link, one below a folder that
  // cannot be listed or searched, one missing from a folder whose file
  // system may fold case, a path too long for the system) is resolved as
  // such.
  [[nodiscard]] bool resolves(std::string_view rel);

 private:
  struct Listing {
    std::unordered_map<std::string, platform::EntryKind> entries;
    // Whether a name it lacks is missing (else the file system may find it
    // in another case).
    bool exact_names = false;
  };
  enum class Verdict { resolves, missing, undecided };

  [[nodiscard]] Verdict from_listings(std::string_view rel);
  // The listing of the folder at `folder_rel`, read once; none when it
  // cannot be read, or its entries cannot be looked up through it.
  [[nodiscard]] const Listing* listing_of(std::string_view folder_rel);

  const RootResolver& resolver_;
  std::map<std::string, std::optional<Listing>, std::less<>> listings_;
};

}  // namespace penwick::library
