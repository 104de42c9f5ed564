// Work on the library that a killed process of the program left half done,
// and that nothing else would notice, settled once per process when the
// workspace is loaded: the window's start and every run of the command-line
// caller.
#pragma once

#include "library/workspace.hpp"

namespace penwick::ipc {

// Settles what killed runs left in every root: a folder renumbering, a move
// between roots, then a trash or restore; then removes the temporary files
// and unfinished tidy batches of killed writes from the root's ".novel". A
// root whose settling fails (busy, unreachable, a write that fails, a record
// that is no record of the program's, memory exhausted by what it found)
// stays as it is and is settled another time; the load, the other roots and
// the workspace lock never suffer for it. While nothing was interrupted it
// costs one look at the disk per pass and root, a listing of ".novel" and of
// its tidy history, and one look per tidy batch. The caller holds the
// workspace lock.
void settle_interrupted_work(const library::Workspace& workspace);

}  // namespace penwick::ipc
