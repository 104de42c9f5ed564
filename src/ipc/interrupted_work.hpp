// Work that a killed process of the program left half done in the roots, and
// that nothing else would notice, settled once the workspace is loaded (by
// the window and by every command-line call alike).
#pragma once

#include "library/workspace.hpp"

namespace penwick::ipc {

// Runs every root's settling pass. A pass that fails leaves its work for the
// next load and never fails this one. The caller holds the workspace lock.
void settle_interrupted_work(const library::Workspace& workspace);

}  // namespace penwick::ipc
