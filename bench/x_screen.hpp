// The window benchmarks' own line to the X server the window shows on: keys
// sent as the keyboard sends them (through XTEST, so the moment each leaves
// is known to the bench), the moment an area of the screen first shows other
// pixels, and every rectangle the server is told to paint (XDAMAGE), each
// with the moment it was reported. Together they time what a writer meets: a
// key pressed until its character is drawn, including any time the key
// waited in a queue.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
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

  [[nodiscard]] bool overlaps(const ScreenArea& other) const {
    return x < other.x + other.width && other.x < x + width && y < other.y + other.height && other.y < y + height;
  }
};

// What the screen paints, as the server reports it, read on a connection and
// a thread of its own from `start` until destruction.
class PaintWatch {
 public:
  [[nodiscard]] static std::expected<std::unique_ptr<PaintWatch>, std::string> start();
  ~PaintWatch();
  PaintWatch(const PaintWatch&) = delete;
  PaintWatch& operator=(const PaintWatch&) = delete;

  struct Paint {
    Clock::time_point at;
    ScreenArea area;
  };
  // The paints reported from `from` on that overlap `area`, in order.
  [[nodiscard]] std::vector<Clock::time_point> paints(const ScreenArea& area, Clock::time_point from);
  // The same paints with the rectangles each painted.
  [[nodiscard]] std::vector<Paint> painted(const ScreenArea& area, Clock::time_point from);

 private:
  explicit PaintWatch(Display* display, int event_base);
  void read();

  Display* display_;
  int event_base_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Paint> painted_;
  std::thread reader_;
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

  // Presses and releases the key that types `character` (printable ASCII)
  // into the focused window, with Shift held around it where the keyboard
  // needs it; the moment the key's press left for the server.
  Clock::time_point type(char character);
  // Moves the pointer to (x, y) of the root window and clicks the primary
  // button there; the moment the press left for the server.
  Clock::time_point click(int x, int y);
  // Where the window `window_id` (as xdotool prints it) starts on the root window.
  [[nodiscard]] std::optional<ScreenArea> window_origin(const std::string& window_id);
  // The pixels of `area` as the server holds them now.
  [[nodiscard]] std::vector<std::uint32_t> pixels(const ScreenArea& area);
  // The first moment `area` differs from `before`, watched until `limit` passes.
  [[nodiscard]] std::optional<Clock::time_point> first_change(const ScreenArea& area, const std::vector<std::uint32_t>& before,
                                                              std::chrono::milliseconds limit);
  // The first moment `area` shows `wanted`, watched until `limit` passes.
  [[nodiscard]] std::optional<Clock::time_point> first_showing(const ScreenArea& area, const std::vector<std::uint32_t>& wanted,
                                                               std::chrono::milliseconds limit);

 private:
  explicit XScreen(Display* display) : display_(display) {}
  Display* display_;
};

}  // namespace penwick::bench
