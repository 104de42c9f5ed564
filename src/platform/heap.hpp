// How the process's heap gives memory back to the system.
#pragma once

namespace penwick::platform {

// From now on, keeps up to 4 MiB of freed memory at the top of the heap for
// reuse instead of handing it back to the system at once, and serves blocks
// up to 4 MiB from the heap. An engine that
// allocates and frees much for every step (the PDF engine, for every page;
// the search, for every block it reads on each of its threads) otherwise
// spends as long faulting fresh pages in as it does working; the memory
// kept is bounded, and the whole process shares the setting.
void keep_freed_heap_for_reuse();

}  // namespace penwick::platform
