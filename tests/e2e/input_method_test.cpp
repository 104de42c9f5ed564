// Chinese typed through the Pinyin engines writers use, in the real window:
// one table of cases, run through each engine.
#include <gtest/gtest.h>

#include <utility>

#include "harness.hpp"
#include "input_engines.hpp"
#include "support/test_support.hpp"
#include "two_manuscripts.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::read_bytes;

class PinyinEngine : public ::testing::TestWithParam<Engine> {};

TEST_P(PinyinEngine, TypedPinyinLandsAsTheEngineCommitsIt) {
  TwoManuscripts library;
  InputEngine engine(GetParam(), library.home.path() / "input-method");
  AppRun app(library.profile, {}, true, engine.environment());
  library.open_first(app);
  // The first keys wait while the engine loads its dictionaries.
  in_window(app, "type --delay 30 'nihao '");
  EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == "甲稿\n你好"; }, 90s)) << read_bytes(library.first);
}

// Each Return the engine passes on makes one line break where it was typed;
// a Return that ends a composition only commits it. Digits pass the engine
// unchanged, letters compose.
TEST_P(PinyinEngine, EachReturnBreaksTheLineOnceWhereItWasTyped) {
  TwoManuscripts library;
  InputEngine engine(GetParam(), library.home.path() / "input-method");
  AppRun app(library.profile, {}, true, engine.environment());
  library.open_first(app);
  std::string expected = "甲稿\n";
  for (int line = 1; line <= 8; ++line) {
    const std::string word = std::to_string(line * 101);
    in_window(app, "type '" + word + "'");
    in_window(app, "key Return");
    expected += word + "\n";
  }
  for (const auto& [pinyin, word] : {std::pair{"women ", "我们"}, std::pair{"zhongguo ", "中国"}}) {
    in_window(app, std::string("type '") + pinyin + "'");
    in_window(app, "key Return");
    expected += std::string(word) + "\n";
  }
  in_window(app, "type 'abc'");
  in_window(app, "key Return");
  in_window(app, "type '909'");
  expected += "abc909";
  EXPECT_TRUE(eventually([&] { return read_bytes(library.first) == expected; }, 90s)) << read_bytes(library.first);
}

INSTANTIATE_TEST_SUITE_P(Real, PinyinEngine, ::testing::ValuesIn(real_pinyin_engines),
                         [](const auto& info) { return std::string(engine_name(info.param)); });

}  // namespace
}  // namespace penwick::e2e
