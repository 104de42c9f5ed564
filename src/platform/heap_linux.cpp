#include "platform/heap.hpp"

#include <malloc.h>

namespace penwick::platform {

void keep_freed_heap_for_reuse() {
  // The heap grows by this much more than asked, and shrinks back to it: a
  // page's worth of churn no longer moves the break every time. Setting it
  // stops the allocator from raising its threshold for mapping blocks of
  // their own, so blocks up to the same size stay in the heap too, reused
  // rather than mapped and faulted in afresh each time.
  // Once: each call takes the heap's lock and tidies its free lists.
  static const bool set = [] {
    constexpr int kept = 4 * 1024 * 1024;
    mallopt(M_TOP_PAD, kept);
    mallopt(M_MMAP_THRESHOLD, kept);
    return true;
  }();
  (void)set;
}

}  // namespace penwick::platform
