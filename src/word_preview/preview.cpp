/*
 * Keeps a single preview slot under a guarded lock. `begin_preparation` installs an entry with a
 * fresh cancel flag, a layout built outside the lock comes back through `store_layout`, `pages`
 * serves JSON from the ready entry, and `release` empties the slot. Each operation first checks
 * the lock and passes its error on when it is poisoned. A replaced or released entry has its flag
 * raised and is destroyed only after the lock is dropped.
 */
#include "word_preview/preview.hpp"

#include <algorithm>

namespace penwick::word_preview {
namespace {

std::string cancelled() { return std::string(word_layout::preview_cancelled); }

// Raises the entry's flag; the entry and its layout go when the caller's
// local copy does, after the lock is released, so freeing a large layout
// never holds up the others.
std::optional<Entry> cancel_entry(std::optional<Entry>& slot) {
  // Leaves the slot empty, so the caller either fills it or leaves nothing behind.
  std::optional<Entry> taken = std::exchange(slot, std::nullopt);
  // Only the flag's value matters to the layout that polls it, so relaxed ordering is enough.
  if (taken) taken->cancel->store(true, std::memory_order_relaxed);
  return taken;
}

}  // namespace

std::expected<CancelFlag, std::string> begin_preparation(Preview& preview, std::string token) {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  // Declared outside the locked block, so the old entry and its layout are destroyed after the
  // lock guard is gone.
  std::optional<Entry> replaced;
  {
    auto slot = preview.slot.lock();
    if (!slot) return std::unexpected(slot.error());
    replaced = cancel_entry(**slot);
    **slot = Entry{std::move(token), flag, std::nullopt};
  }
  return flag;
}

std::expected<void, std::string> store_layout(Preview& preview, std::string_view token, const CancelFlag& cancel,
                                              word_layout::PreparedLayout layout) {
  auto slot = preview.slot.lock();
  if (!slot) return std::unexpected(slot.error());
  std::optional<Entry>& entry = **slot;
  // The flag is compared by pointer, so a preparation whose token was reused by a newer one still
  // fails here.
  if (!entry || entry->token != token || entry->cancel != cancel) return std::unexpected(cancelled());
  entry->layout = std::move(layout);
  return {};
}

std::expected<std::string, std::string> pages(Preview& preview, std::string_view token, std::uint64_t first,
                                              std::uint64_t count) {
  auto slot = preview.slot.lock();
  if (!slot) return std::unexpected(slot.error());
  const std::optional<Entry>& entry = **slot;
  if (!entry || entry->token != token || !entry->layout) return std::unexpected(cancelled());
  const word_layout::PreparedLayout& layout = *entry->layout;
  const std::uint64_t page_count = layout.page_count();
  // Written so that no sum can overflow.
  const std::uint64_t end = first >= page_count ? first : first + std::min({count, pages_per_call, page_count - first});
  json::JsonWriter out;
  out.begin_array();
  for (std::uint64_t page = first; page < end; ++page) word_layout::write_page(layout, page, out);
  out.end_array();
  return std::move(out).finish();
}

std::expected<void, std::string> release(Preview& preview, std::string_view token) {
  // Declared before the lock guard, so it is destroyed after the guard, and a large layout is
  // freed outside the lock.
  std::optional<Entry> released;
  auto slot = preview.slot.lock();
  if (!slot) return std::unexpected(slot.error());
  // A token that does not match leaves the slot untouched and still succeeds.
  if (**slot && (**slot)->token == token) released = cancel_entry(**slot);
  return {};
}

}  // namespace penwick::word_preview
