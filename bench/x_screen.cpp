/*
 * Drives and watches the X server for the window benchmarks. XScreen sends synthetic keys and
 * clicks through XTEST, stamping each just before the flush that sends it. It reads the root
 * window's pixels, polling every half millisecond until an area changes or shows a wanted image.
 * PaintWatch holds a connection and a thread of its own and records every DAMAGE rectangle of the
 * root window with the moment it was read. It answers the paints that overlap an area from a given
 * moment on.
 */
#include "x_screen.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <thread>
#include <utility>

namespace penwick::bench {

// Fails with a reason when there is no display or no XTEST; on the second failure the display is
// closed first, so it is not left open.
std::expected<XScreen, std::string> XScreen::open() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::unexpected("no X display (run under tests/e2e/run_under_display.sh)");
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    XCloseDisplay(display);
    return std::unexpected("the X server has no XTEST extension");
  }
  return XScreen(display);
}

// The moved-from screen keeps a null display, so only one destructor closes the connection.
XScreen::XScreen(XScreen&& other) noexcept : display_(std::exchange(other.display_, nullptr)) {}

XScreen::~XScreen() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

Clock::time_point XScreen::type(char character) {
  // The keysyms of printable ASCII are its codes.
  const auto symbol = static_cast<KeySym>(static_cast<unsigned char>(character));
  const KeyCode code = XKeysymToKeycode(display_, symbol);
  // Shift is held when the key's unshifted keysym is not the one wanted: for 'A' the code found is
  // the 'a' key's, whose level 0 is 'a', so Shift goes down before it and up after it.
  const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != symbol;
  const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
  if (shifted) XTestFakeKeyEvent(display_, shift, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  if (shifted) XTestFakeKeyEvent(display_, shift, False, CurrentTime);
  // Xlib buffers the fake events until XFlush, so this stamp is the moment just before they leave;
  // a key that then waits in a queue counts towards its time.
  const auto sent = Clock::now();
  XFlush(display_);
  // Waits for the server to have taken the events, so that keys keep their order with what follows.
  XSync(display_, False);
  return sent;
}

Clock::time_point XScreen::click(int x, int y) {
  // The pointer is moved and synced before the press, so the button lands at (x, y) in root
  // coordinates.
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  XSync(display_, False);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  const auto sent = Clock::now();
  XFlush(display_);
  XSync(display_, False);
  return sent;
}

// Answers only the origin, with zero width and height. An empty id gives none, and the id is
// parsed as a decimal number by std::stoul.
std::optional<ScreenArea> XScreen::window_origin(const std::string& window_id) {
  if (window_id.empty()) return std::nullopt;
  int x = 0;
  int y = 0;
  ::Window child = 0;
  if (!XTranslateCoordinates(display_, std::stoul(window_id), DefaultRootWindow(display_), 0, 0, &x, &y, &child)) {
    return std::nullopt;
  }
  return ScreenArea{x, y, 0, 0};
}

// Row by row, width × height values from the root window; an empty vector when XGetImage gives no
// image.
std::vector<std::uint32_t> XScreen::pixels(const ScreenArea& area) {
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), area.x, area.y, static_cast<unsigned>(area.width),
                            static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
  std::vector<std::uint32_t> values;
  if (image == nullptr) return values;
  values.reserve(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
  for (int row = 0; row < area.height; ++row) {
    for (int column = 0; column < area.width; ++column) values.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row)));
  }
  XDestroyImage(image);
  return values;
}

namespace {

// Reads `area` until `found` holds for its pixels: the moment of that read is
// the late bound, within a millisecond of the change.
template <typename Found>
std::optional<Clock::time_point> first_read(XScreen& screen, const ScreenArea& area, std::chrono::milliseconds limit, Found found) {
  // Gives none when `found` never holds before `limit` runs out.
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    if (found(screen.pixels(area))) return Clock::now();
    // Short enough to keep the figure within a millisecond, long enough to leave the server to the window.
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return std::nullopt;
}

}  // namespace

std::optional<Clock::time_point> XScreen::first_change(const ScreenArea& area, const std::vector<std::uint32_t>& before,
                                                       std::chrono::milliseconds limit) {
  return first_read(*this, area, limit, [&](const std::vector<std::uint32_t>& now) { return now != before; });
}

std::optional<Clock::time_point> XScreen::first_showing(const ScreenArea& area, const std::vector<std::uint32_t>& wanted,
                                                        std::chrono::milliseconds limit) {
  return first_read(*this, area, limit, [&](const std::vector<std::uint32_t>& now) { return now == wanted; });
}

// Uses its own display connection, so the reader thread never shares one with an XScreen.
std::expected<std::unique_ptr<PaintWatch>, std::string> PaintWatch::start() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::unexpected("no X display (run under tests/e2e/run_under_display.sh)");
  int event_base = 0;
  int error_base = 0;
  if (!XDamageQueryExtension(display, &event_base, &error_base)) {
    XCloseDisplay(display);
    return std::unexpected("the X server has no DAMAGE extension");
  }
  // Every rectangle drawn anywhere on the screen; the windows draw straight to it (no compositor).
  XDamageCreate(display, DefaultRootWindow(display), XDamageReportRawRectangles);
  XFlush(display);
  return std::unique_ptr<PaintWatch>(new PaintWatch(display, event_base));
}

// The reader thread starts at construction and records paints until destruction.
PaintWatch::PaintWatch(Display* display, int event_base)
    : display_(display), event_base_(event_base), reader_([this] { read(); }) {}

// The thread is joined before the display is closed because it reads from that display; the poll's
// 1 ms timeout bounds how long the join waits.
PaintWatch::~PaintWatch() {
  stop_ = true;
  reader_.join();
  XCloseDisplay(display_);
}

// Each report is stamped as it is read: within a millisecond of the paint, the poll's period.
void PaintWatch::read() {
  while (!stop_) {
    // Drains every queued event before polling again; events other than damage reports are
    // dropped.
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != event_base_ + XDamageNotify) continue;
      const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
      const std::lock_guard lock(mutex_);
      painted_.push_back({Clock::now(), {notify.area.x, notify.area.y, notify.area.width, notify.area.height}});
    }
    // Waits at most 1 ms for the connection to become readable, so `stop_` is checked at least
    // once a millisecond.
    pollfd readable{ConnectionNumber(display_), POLLIN, 0};
    ::poll(&readable, 1, 1);
  }
}

std::vector<Clock::time_point> PaintWatch::paints(const ScreenArea& area, Clock::time_point from) {
  std::vector<Clock::time_point> times;
  for (const Paint& paint : painted(area, from)) times.push_back(paint.at);
  return times;
}

// Copies the matching paints under the lock. `painted_` keeps every report for the watch's
// lifetime, so each call scans all of them.
std::vector<PaintWatch::Paint> PaintWatch::painted(const ScreenArea& area, Clock::time_point from) {
  const std::lock_guard lock(mutex_);
  std::vector<Paint> found;
  for (const Paint& paint : painted_) {
    if (paint.at >= from && paint.area.overlaps(area)) found.push_back(paint);
  }
  return found;
}

}  // namespace penwick::bench
