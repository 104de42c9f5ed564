// The window benchmarks' own line to the X server the window shows on: keys
// sent as the keyboard sends them (through XTEST, so the moment each leaves
// is known to the bench), and the moment an area of the screen first shows
// other pixels. Together they time what a writer meets: a key pressed until
// its character is drawn, including any time the key waited in a queue.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

using Display = struct _XDisplay;

namespace penwick::bench {

using Clock = std::chrono::steady_clock;

// A rectangle in root-window coordinates.
struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class XScreen {
 public:
  // Connects to $DISPLAY; the error names what is missing.
  [[nodiscard]] static std::expected<XScreen, std::string> open();
  XScreen(XScreen&& other) noexcept;
  XScreen& operator=(XScreen&&) = delete;
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;
  ~XScreen();

  // Presses and releases the key that types `character` (a Latin letter) into
  // the focused window; the moment the press left for the server.
  Clock::time_point type(char character);
  // Where the window `window_id` (as xdotool prints it) starts on the root window.
  [[nodiscard]] std::optional<ScreenArea> window_origin(const std::string& window_id);
  // The pixels of `area` as the server holds them now.
  [[nodiscard]] std::vector<std::uint32_t> pixels(const ScreenArea& area);
  // The first moment `area` differs from `before`, watched until `limit` passes.
  [[nodiscard]] std::optional<Clock::time_point> first_change(const ScreenArea& area, const std::vector<std::uint32_t>& before,
                                                              std::chrono::milliseconds limit);

 private:
  explicit XScreen(Display* display) : display_(display) {}
  Display* display_;
};

}  // namespace penwick::bench
