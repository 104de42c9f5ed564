#include "x_screen.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <thread>
#include <utility>

namespace penwick::bench {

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

XScreen::XScreen(XScreen&& other) noexcept : display_(std::exchange(other.display_, nullptr)) {}

XScreen::~XScreen() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

Clock::time_point XScreen::type(char character) {
  const char name[2] = {character, '\0'};
  const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(name));
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  const auto sent = Clock::now();
  XFlush(display_);
  // Waits for the server to have taken the events, so that keys keep their order with what follows.
  XSync(display_, False);
  return sent;
}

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

std::optional<Clock::time_point> XScreen::first_change(const ScreenArea& area, const std::vector<std::uint32_t>& before,
                                                       std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    // The change lies between the previous read and this one: the moment this
    // one answered is the late bound, within a millisecond of the change.
    if (pixels(area) != before) return Clock::now();
    // Short enough to keep the figure within a millisecond, long enough to leave the server to the window.
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return std::nullopt;
}

}  // namespace penwick::bench
