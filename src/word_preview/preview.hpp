// The shell's one prepared Word preview. A preparation is named by a token
// the interface chooses; a newer preparation cancels the one before it, and
// pages are served only from the layout of the current one.
//
// The slot's lock is held only briefly (installing an entry, storing a
// finished layout, serving pages, releasing) and never together with a lock
// of the writer state; the layout itself runs outside it and is stopped
// through its entry's cancellation flag. After a holder crashed, every
// operation answers "poisoned lock: another task failed inside".
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/guarded.hpp"
#include "word_layout/layout.hpp"

namespace penwick::word_preview {

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// Preparing while `layout` is none (also after a failed preparation), ready
// once it holds the finished layout.
struct Entry {
  std::string token;
  CancelFlag cancel;  // never null
  std::optional<word_layout::PreparedLayout> layout;
};

struct Preview {
  platform::Guarded<std::optional<Entry>> slot;
};

// At most this many pages go out in one answer.
inline constexpr std::uint64_t pages_per_call = 16;

// Puts a preparing entry for `token` in the slot with a fresh flag, raising
// the flag of the entry it replaces; answers the new flag.
[[nodiscard]] std::expected<CancelFlag, std::string> begin_preparation(Preview& preview, std::string token);

// Stores a finished layout into the entry of its own preparation: the same
// token and the same flag, so that an older preparation under a reused token
// never fills a newer entry. "PREVIEW_CANCELLED" when that entry is gone.
[[nodiscard]] std::expected<void, std::string> store_layout(Preview& preview, std::string_view token,
                                                            const CancelFlag& cancel,
                                                            word_layout::PreparedLayout layout);

// Pages [first, first + min(count, 16)) of the ready entry of `token`, as a
// JSON array of pages (each an array of lines), cut at the page count;
// "PREVIEW_CANCELLED" when no ready entry carries the token.
[[nodiscard]] std::expected<std::string, std::string> pages(Preview& preview, std::string_view token,
                                                            std::uint64_t first, std::uint64_t count);

// Empties the slot when it holds `token`, raising the entry's flag; another
// token changes nothing and is no error.
[[nodiscard]] std::expected<void, std::string> release(Preview& preview, std::string_view token);

}  // namespace penwick::word_preview
