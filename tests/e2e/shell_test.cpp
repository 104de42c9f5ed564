// The shell in the real window: start-up and its log, the window, the page's
// security policy and files, the command bridge, local storage across a
// restart, the quit handshake, a page that stops answering or whose process
// dies, a start that fails and the probe mode.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>

#include "harness.hpp"
#include "support/test_support.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::TempFolder;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> log_messages(const Profile& profile) {
  std::vector<std::string> messages;
  std::istringstream lines(read_text(profile.startup_log()));
  for (std::string line; std::getline(lines, line);) messages.push_back(line.substr(line.find(' ') + 1));
  return messages;
}

constexpr std::string_view invoke_js = R"(
  const invoke = async (name, args) => {
    const answer = await fetch('/__ipc/' + name, {method: 'POST', headers: {'X-Penwick-IPC': '1'},
                                                  body: JSON.stringify(args)});
    const form = answer.headers.get('X-Penwick-Reply');
    if (form === 'bytes') return Array.from(new Uint8Array(await answer.arrayBuffer()));
    const text = await answer.text();
    return form === 'error' ? {error: text} : JSON.parse(text);
  };
)";

TEST(Shell, StartsShowsThePageUnderItsPolicyAndAnswersCommands) {
  TempFolder home;
  const Profile profile{home.path()};
  fs::create_directories(profile.library());
  penwick::testing::write_bytes(profile.library() / "a.md", "第一章\r\n正文");
  AppRun app(profile);

  EXPECT_TRUE(eventually([&] { return log_messages(profile).size() >= 4; }));
  const auto messages = log_messages(profile);
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0], "launch 1.0.1");
  EXPECT_TRUE(messages[1].starts_with("WebKitGTK 2.")) << messages[1];
  EXPECT_TRUE(messages[2].starts_with("input methods: ")) << messages[2];
  EXPECT_EQ(messages[3], "desktop ready");

  const std::string window = app.window_id();
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(run_command("xdotool getwindowname " + window), "Penwick");
  EXPECT_NE(run_command("xdotool getwindowgeometry " + window).find("Geometry: 1280x820"), std::string::npos);
  EXPECT_NE(run_command("xprop -id " + window + " _MOTIF_WM_HINTS").find("= 0x2, 0x0"), std::string::npos)
      << "the window keeps a system frame";

  EXPECT_EQ(app.eval(R"(
    window.__PENWICK_WINDOWS_TITLEBAR__ = false;
    let redefined = true;
    try { Object.defineProperty(window, '__PENWICK_WINDOWS_TITLEBAR__', {value: false}); } catch (e) { redefined = false; }
    return [window.__PENWICK_WINDOWS_TITLEBAR__, redefined];)"),
            "[true,false]");
  EXPECT_EQ(app.eval(R"(
    const script = document.createElement('script');
    script.textContent = 'window.inlineRan = true';
    document.head.appendChild(script);
    await new Promise(resolve => setTimeout(resolve, 50));
    return window.inlineRan === true;)"),
            "false")
      << "an inline script ran despite the policy";

  // The page cannot leave its origin or open another window.
  EXPECT_EQ(app.eval(R"(
    const opened = window.open('https://example.com/');
    location.href = 'https://example.com/';
    await new Promise(resolve => setTimeout(resolve, 200));
    return [opened === null, location.origin];)"),
            "[true,\"penwick://localhost\"]");

  // Every file of the page's build is served with its exact bytes.
  std::string paths = "[";
  std::vector<std::string> expected_hashes;
  for (const auto& entry : fs::recursive_directory_iterator(built_page_folder())) {
    if (!entry.is_regular_file()) continue;
    const std::string key = "/" + fs::relative(entry.path(), built_page_folder()).generic_string();
    paths += (paths.size() > 1 ? "," : "") + js_literal(key);
    expected_hashes.push_back(run_command("sha256sum '" + entry.path().string() + "' | cut -c1-64"));
  }
  paths += "]";
  const auto served = app.eval_value("const hashes = [];"
                                     "for (const path of " + paths + ") {"
                                     "  const bytes = await (await fetch(path)).arrayBuffer();"
                                     "  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));"
                                     "  hashes.push(Array.from(digest, b => b.toString(16).padStart(2, '0')).join(''));"
                                     "}"
                                     "return hashes;");
  ASSERT_EQ(served.items().size(), expected_hashes.size());
  for (std::size_t i = 0; i < expected_hashes.size(); ++i) EXPECT_EQ(served.items()[i].string(), expected_hashes[i]);

  // Commands: a JSON answer, raw bytes, an unknown name, a call without the bridge's header.
  const std::string results = app.eval(std::string(invoke_js) + R"(
    const tree = await invoke('workspace', {});
    const bytes = await invoke('read_document', {at: {root: 'managed', rel: 'a.md'}});
    const missing = await invoke('save_documents', {});
    const bare = await fetch('/__ipc/workspace', {method: 'POST', body: '{}'});
    return [tree.roots[0].nodes[0].rel, String.fromCharCode(...bytes.slice(0, 64)),
            new TextDecoder().decode(new Uint8Array(bytes.slice(64))), missing.error, bare.status];)");
  const std::string revision = run_command("b3sum --no-names '" + (profile.library() / "a.md").string() + "'");
  EXPECT_EQ(results, "[\"a.md\",\"" + revision + "\",\"第一章\\r\\n正文\",\"Command save_documents not found\",403]");
  // The page reports an input marker by its mark; a mark out of range is refused.
  EXPECT_EQ(app.eval(R"(
    const report = async mark => {
      const answer = await fetch('/__window/input_arrived', {method: 'POST', headers: {'X-Penwick-IPC': '1'},
                                                             body: JSON.stringify({mark})});
      return [answer.headers.get('X-Penwick-Reply'), await answer.text()];
    };
    return [await report(3), await report(65534)];)"),
            R"([["json","null"],["error","input_arrived needs a mark below 65534"]])");
  screenshot("shell-start");

  // An exit request asks the page to quit; while the page holds on and
  // answers, the process lives, and a further request asks it again.
  app.eval("window.quitRequests = 0; Object.defineProperty(window, '__penwickEmit', {configurable: true, "
           "value: (name) => { if (name === 'writer-quit') ++window.quitRequests; }}); return null;");
  app.send_signal(SIGTERM);
  EXPECT_TRUE(app.page_eventually("window.quitRequests === 1"));
  app.send_signal(SIGTERM);
  EXPECT_TRUE(app.page_eventually("window.quitRequests === 2"));
  EXPECT_TRUE(app.running());
  app.close_by_page_call();
  EXPECT_EQ(app.wait_exit(), 0);
}

// A library of two manuscripts, the first open with the caret at its end.
struct LibraryOfTwo {
  TempFolder home;
  Profile profile{home.path()};
  fs::path first = profile.library() / "甲.md";
  std::string first_row = "[data-tree-rel=\"甲.md\"]";
  std::string second_row = "[data-tree-rel=\"乙.md\"]";

  LibraryOfTwo() {
    fs::create_directories(profile.library());
    penwick::testing::write_bytes(first, "甲稿\n");
    penwick::testing::write_bytes(profile.library() / "乙.md", "乙稿\n");
  }

  void open_first(AppRun& app) {
    EXPECT_TRUE(app.page_eventually("document.querySelector('" + first_row + "') !== null"));
    click_on(app, first_row);
    EXPECT_TRUE(app.page_eventually(std::string(shown_text) + ".startsWith('甲稿')"));
    press_keys(app, "ctrl+End");
  }

  static constexpr std::string_view shown_text = "document.querySelector('.cm-content').textContent";
};

TEST(Shell, APageThatStopsAnsweringHoldsNothingForEver) {
  LibraryOfTwo library;
  AppRun app(library.profile);
  library.open_first(app);
  const std::string shown(LibraryOfTwo::shown_text);

  // The page's report of the marker behind the keys is lost: the window asks
  // again, and the click follows the keys.
  app.eval(R"(const fetch_for_real = window.fetch;
              window.reportsLost = 0;
              window.fetch = (url, init) => {
                if (window.reportsLost > 0 || !String(url).includes('/__window/input_arrived')) return fetch_for_real(url, init);
                ++window.reportsLost;
                return new Promise(() => {});
              };
              return null;)");
  type_then(app, "L1-abcdefgh", pointer_command(app, point_in(app, library.second_row), "click 1"));
  EXPECT_TRUE(app.page_eventually(shown + ".startsWith('乙稿')", 10s));
  EXPECT_EQ(app.eval("return window.reportsLost;"), "1");
  EXPECT_TRUE(eventually([&] { return penwick::testing::read_bytes(library.first) == "甲稿\nL1-abcdefgh"; }))
      << penwick::testing::read_bytes(library.first);

  // The page's process stopped: a click waits behind a key for good, yet
  // once the close button and Ctrl+Q have asked, the program ends by itself
  // when the page has been silent about ten seconds, and the page's process
  // with it.
  const Point first_row = point_in(app, library.first_row);
  const pid_t page = app.page_process();
  ASSERT_GT(page, 0);
  ::kill(page, SIGSTOP);
  type_then(app, "x", pointer_command(app, first_row, "click 1"));
  const auto first_request = std::chrono::steady_clock::now();
  press_keys(app, "alt+F4");
  EXPECT_TRUE(app.running());
  press_keys(app, "ctrl+q");
  EXPECT_EQ(app.wait_exit(30s), 0) << "the program waits for a stopped page for ever";
  const auto took = std::chrono::steady_clock::now() - first_request;
  EXPECT_LT(took, 20s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  EXPECT_TRUE(eventually([&] { return ::kill(page, 0) != 0; }, 5s)) << "the stopped page outlived the program";
  if (::kill(page, 0) == 0) ::kill(page, SIGKILL);
}

TEST(Shell, APageWhoseProcessDiesComesBackWithTheManuscriptFromDisk) {
  LibraryOfTwo library;
  AppRun app(library.profile);
  library.open_first(app);
  const std::string shown(LibraryOfTwo::shown_text);
  in_window(app, "type --delay 20 'K1-abc'");
  EXPECT_TRUE(eventually([&] { return penwick::testing::read_bytes(library.first) == "甲稿\nK1-abc"; }));

  ASSERT_EQ(::kill(app.page_process(), SIGKILL), 0);
  EXPECT_TRUE(app.page_eventually(shown + " === '甲稿K1-abc' && document.querySelector('.restart-notice') !== null"));
  EXPECT_EQ(app.eval("return document.querySelector('.restart-notice p').textContent;"),
            "\"窗口已重新启动，文稿已从磁盘重新读取。最后片刻输入的文字可能缺失。\"");
  // The notice in both languages and both themes, through the menu's own ids.
  screenshot("shell-restarted-zh-CN-day");
  const struct {
    std::string menu_id;
    std::string language;
    std::string theme;
  } looks[] = {{"night", "zh-CN", "night"}, {"en", "en", "night"}, {"day", "en", "day"}};
  for (const auto& look : looks) {
    app.eval("window.__penwickEmit('writer-menu', '" + look.menu_id + "'); return null;");
    EXPECT_TRUE(app.page_eventually("document.documentElement.lang === '" + look.language +
                                    "' && document.documentElement.dataset.theme === '" + look.theme + "'"));
    screenshot("shell-restarted-" + look.language + "-" + look.theme);
  }
  // Typing goes on in the manuscript read again.
  in_window(app, "type --delay 20 'K2'");
  EXPECT_TRUE(eventually([&] { return penwick::testing::read_bytes(library.first) == "甲稿\nK1-abcK2"; }))
      << penwick::testing::read_bytes(library.first);

  // A close request waits behind a click for a stopped page; when the page's
  // process dies, no page is left to save anything, and the program ends.
  const Point second_row = point_in(app, library.second_row);
  const pid_t page = app.page_process();
  ::kill(page, SIGSTOP);
  type_then(app, "y", pointer_command(app, second_row, "click 1"));
  press_keys(app, "ctrl+q");
  EXPECT_TRUE(app.running());
  ::kill(page, SIGKILL);
  EXPECT_EQ(app.wait_exit(10s), 0);
}

TEST(Shell, CommandsFlowWhileADialogIsOpen) {
  TempFolder home;
  const Profile profile{home.path()};
  fs::create_directories(profile.library());
  penwick::testing::write_bytes(profile.library() / "a.md", "正文");
  AppRun app(profile);
  app.eval(std::string(invoke_js) + R"(
    window.exported = 'waiting';
    invoke('export_text', {at: {root: 'managed', rel: 'a.md'}, format: 'md', en: false})
        .then(answer => { window.exported = answer; });
    return null;)");
  const std::string dialog = run_command("xdotool search --sync --onlyvisible --name '^导出$' | head -n 1");
  ASSERT_FALSE(dialog.empty()) << "the save dialog never opened";

  // While the dialog waits for the writer, ten more commands all answer.
  EXPECT_EQ(app.eval(std::string(invoke_js) + R"(
    const calls = [];
    for (let i = 0; i < 10; ++i) calls.push(invoke('workspace', {}).then(tree => tree.roots.length));
    return [await Promise.all(calls), window.exported];)"),
            "[[1,1,1,1,1,1,1,1,1,1],\"waiting\"]");

  static_cast<void>(run_command("xdotool windowactivate --sync " + dialog + " key Escape"));
  EXPECT_TRUE(app.page_eventually("window.exported === false"));
}

TEST(Shell, LocalStorageSurvivesARestart) {
  TempFolder home;
  const Profile profile{home.path()};
  {
    AppRun first(profile);
    first.eval("localStorage.setItem('penwick11.test', 'kept'); return null;");
    first.close_by_page_call();
    EXPECT_EQ(first.wait_exit(), 0);
  }
  AppRun second(profile);
  EXPECT_EQ(second.eval("return localStorage.getItem('penwick11.test');"), "\"kept\"");
}

TEST(Shell, AnUncaughtExceptionWhileStartingShowsTheBoxOnceAndEndsWith101) {
  TempFolder home;
  const Profile profile{home.path()};
  AppRun app(profile, {}, false, {"PENWICK_TEST_FAIL_AT_START=1"});
  const auto dialogs = [&] {
    std::vector<std::string> found;
    std::istringstream windows(
        run_command("xdotool search --onlyvisible --pid " + std::to_string(app.pid()) + " 2>/dev/null"));
    for (std::string window; std::getline(windows, window);) {
      if (run_command("xprop -id " + window + " _NET_WM_WINDOW_TYPE").find("DIALOG") != std::string::npos) {
        found.push_back(window);
      }
    }
    return found;
  };
  EXPECT_TRUE(eventually([&] { return !dialogs().empty(); })) << "no box showed";
  const auto shown = dialogs();
  ASSERT_EQ(shown.size(), 1u);
  screenshot("shell-start-failed");
  static_cast<void>(run_command("xdotool windowactivate --sync " + shown[0] + " key Return"));
  EXPECT_EQ(app.wait_exit(), 101);

  const std::string report = "panicked at an uncaught exception:\nfailed on purpose";
  EXPECT_NE(read_text(app.output_file()).find(report), std::string::npos) << read_text(app.output_file());
  EXPECT_NE(read_text(profile.startup_log()).find(report), std::string::npos) << read_text(profile.startup_log());
}

TEST(Shell, ProbeAnswersByExitCodeAndLogsNothing) {
  TempFolder home;
  const Profile profile{home.path()};
  {
    AppRun probe(profile, {"--probe-webview2"}, false);
    EXPECT_EQ(probe.wait_exit(), 0);
  }
  {
    AppRun probe(profile, {"--probe-webview2"}, false, {"PENWICK_TEST_RUNTIME_VERSION=2.38.4"});
    EXPECT_EQ(probe.wait_exit(), 3);
  }
  EXPECT_FALSE(fs::exists(profile.startup_log()));
  {
    // Only the first argument counts: this start is a normal one.
    AppRun normal(profile, {"--other", "--probe-webview2"});
    EXPECT_TRUE(normal.running());
  }
  EXPECT_TRUE(fs::exists(profile.startup_log()));
}

}  // namespace
}  // namespace penwick::e2e
