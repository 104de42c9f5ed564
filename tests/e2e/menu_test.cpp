// The native menu and the window commands in the real window: shortcuts of
// enabled items only, pop-ups under the caption bar, window states, closing.
#include <gtest/gtest.h>
#include <signal.h>

#include "harness.hpp"
#include "support/test_support.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::TempFolder;

// Records every event the page receives, passing on those not held back.
constexpr std::string_view record_events = R"(
  window.recorded = [];
  window.heldBack = new Set(window.heldBack || []);
  const deliver = window.__penwickEmit;
  Object.defineProperty(window, '__penwickEmit', {configurable: true, value: (name, payload) => {
    window.recorded.push([name, payload]);
    if (!window.heldBack.has(name)) deliver(name, payload);
  }});
  window.invoke = async (name, args) => {
    const answer = await fetch('/__ipc/' + name, {method: 'POST', headers: {'X-Penwick-IPC': '1'},
                                                  body: JSON.stringify(args)});
    const text = await answer.text();
    return answer.headers.get('X-Penwick-Reply') === 'error' ? {error: text} : JSON.parse(text);
  };
  return null;
)";

std::string window_state(const std::string& window) {
  return run_command("xprop -id " + window + " _NET_WM_STATE");
}

TEST(Menu, ShortcutsPopupsAndWindowActions) {
  TempFolder home;
  AppRun app(Profile{home.path()});
  app.eval(record_events);
  const std::string window = app.window_id();
  ASSERT_FALSE(window.empty());

  // A shortcut of an item that is never enabled does nothing; an enabled one
  // reaches the page as its id.
  static_cast<void>(run_command("xdotool windowactivate --sync " + window + " key --clearmodifiers ctrl+shift+h ctrl+n"));
  EXPECT_TRUE(app.page_eventually("window.recorded.some(([name]) => name === 'writer-menu')"));
  EXPECT_EQ(app.eval("return window.recorded.filter(([name]) => name === 'writer-menu');"),
            R"([["writer-menu","new"]])");

  EXPECT_EQ(app.eval(R"(return [await invoke('titlebar_menu', {id: 'settings', x: 0, y: 0}),
                                 await invoke('titlebar_menu', {id: 'zh', x: 0, y: 0}),
                                 await invoke('titlebar_menu', {id: '', x: 0, y: 0})];)"),
            R"([{"error":"MENU_UNAVAILABLE"},{"error":"MENU_UNAVAILABLE"},{"error":"MENU_UNAVAILABLE"}])");

  // A pop-up answers once it has closed, after the event of the item chosen in it.
  app.eval(R"(window.recorded = [];
              invoke('titlebar_menu', {id: 'file', x: 10, y: 40}).then(answer => window.recorded.push(['answer', answer]));
              return null;)");
  EXPECT_TRUE(eventually([&] { return app.visible_windows() == 2; })) << "the pop-up never showed";
  static_cast<void>(run_command("xdotool key Down Return"));
  EXPECT_TRUE(app.page_eventually("window.recorded.length === 2"));
  EXPECT_EQ(app.eval("return window.recorded;"), R"([["writer-menu","new"],["answer",null]])");

  // "fit" and "fullscreen" toggle; "paste" changes nothing.
  app.eval("await invoke('window_action', {action: 'fit'}); return null;");
  EXPECT_TRUE(eventually([&] { return window_state(window).find("MAXIMIZED_VERT") != std::string::npos; }));
  app.eval("await invoke('window_action', {action: {fit: null}}); return null;");
  EXPECT_TRUE(eventually([&] { return window_state(window).find("MAXIMIZED") == std::string::npos; }));
  app.eval("await invoke('window_action', {action: 'fullscreen'}); return null;");
  EXPECT_TRUE(eventually([&] { return window_state(window).find("FULLSCREEN") != std::string::npos; }));
  app.eval("await invoke('window_action', {action: 'fullscreen'}); return null;");
  EXPECT_TRUE(eventually([&] { return window_state(window).find("FULLSCREEN") == std::string::npos; }));
  EXPECT_EQ(app.eval("return await invoke('window_action', {action: 'paste'});"), "null");

  // "close" ends the process at once, without asking the page to quit.
  app.close_by_page_call();
  EXPECT_EQ(app.wait_exit(), 0);
}

TEST(Menu, AnExitRequestRunsThePagesQuitAndEndsWithZero) {
  TempFolder home;
  AppRun app(Profile{home.path()});
  app.eval(record_events);
  app.send_signal(SIGTERM);
  EXPECT_EQ(app.wait_exit(), 0);
}

}  // namespace
}  // namespace penwick::e2e
