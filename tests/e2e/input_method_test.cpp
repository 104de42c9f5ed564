// Chinese typed through the Pinyin engines writers use, in the real window:
// one table of cases, run through each engine.
#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(Real, PinyinEngine, ::testing::ValuesIn(real_pinyin_engines),
                         [](const auto& info) { return std::string(engine_name(info.param)); });

}  // namespace
}  // namespace penwick::e2e
