// A Pinyin engine whose daemon stalls or dies while the writer types, in the
// real window with the engines Debian ships: every key reaches the manuscript
// once, through the engine or as a plain key, and the window answers again
// within seconds however long the daemon stays stopped.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "harness.hpp"
#include "input_engines.hpp"
#include "support/test_support.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::TempFolder;
using penwick::testing::read_bytes;

const std::string manuscript_shown = "document.querySelector('.cm-content').textContent";

class EngineStall : public ::testing::TestWithParam<Engine> {};

TEST_P(EngineStall, EveryKeyLandsOnceAndTheWindowAnswersWithinSeconds) {
  TempFolder home;
  Profile profile{home.path()};
  const fs::path manuscript = profile.library() / "甲.md";
  fs::create_directories(profile.library());
  penwick::testing::write_bytes(manuscript, "甲稿\n");
  InputEngine engine(GetParam(), home.path() / "engine");
  AppRun app(profile, {}, true, engine.environment());
  EXPECT_TRUE(eventually([&] { return file_contains(profile.startup_log(), "input methods: IBUS_ENABLE_SYNC_MODE=1"); }))
      << read_bytes(profile.startup_log());
  EXPECT_TRUE(app.page_eventually("document.querySelector('[data-tree-rel=\"甲.md\"]') !== null"));
  click_on(app, "[data-tree-rel=\"甲.md\"]");
  EXPECT_TRUE(app.page_eventually(manuscript_shown + ".startsWith('甲稿')"));
  press_keys(app, "ctrl+End");

  // Held up for two seconds while the words are typed: the engine takes
  // them all once it goes on.
  engine.stop();
  in_window(app, "type --delay 20 'nihao women zhongguo '");
  std::this_thread::sleep_for(2s);
  engine.resume();
  EXPECT_TRUE(eventually([&] { return read_bytes(manuscript) == "甲稿\n你好我们中国"; }, 30s)) << read_bytes(manuscript);

  // Stopped for good: within seconds the keys come in as plain letters, once.
  engine.stop();
  in_window(app, "type --delay 20 'abc'");
  EXPECT_TRUE(app.page_eventually(manuscript_shown + ".endsWith('中国abc')", 8s)) << app.eval("return " + manuscript_shown + ";");
  // Going on, the engine never gets them again, and takes the next words.
  std::this_thread::sleep_for(2s);
  engine.resume();
  in_window(app, "type --delay 20 'nihao '");
  EXPECT_TRUE(eventually([&] { return read_bytes(manuscript) == "甲稿\n你好我们中国abc你好"; }, 30s))
      << read_bytes(manuscript);

  // Killed with a composition open: neither its keys nor the ones after are lost.
  in_window(app, "type --delay 20 'zhong'");
  EXPECT_TRUE(app.page_eventually("!" + manuscript_shown + ".endsWith('你好')"));
  ::kill(engine.daemon_pid(), SIGKILL);
  in_window(app, "type --delay 20 'guo '");
  EXPECT_TRUE(eventually([&] { return read_bytes(manuscript) == "甲稿\n你好我们中国abc你好zhongguo "; }, 30s))
      << read_bytes(manuscript);
}

INSTANTIATE_TEST_SUITE_P(RealEngines, EngineStall, ::testing::ValuesIn(real_pinyin_engines),
                         [](const auto& info) { return std::string(engine_name(info.param)); });

}  // namespace
}  // namespace penwick::e2e
