#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/held_composition.hpp"

namespace penwick::platform::gui {
namespace {

using Key = HeldComposition::Key;

struct Step {
  enum { engine, page, commit } what;
  Key kind = Key::other;
  char32_t character = 0;
};

Step typed(char32_t character) { return {Step::engine, Key::character, character}; }
Step pressed(Key kind) { return {Step::engine, kind}; }
constexpr Step to_page{Step::page};
constexpr Step commit{Step::commit};

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::u32string held;
};

TEST(HeldComposition, KeepsTheKeysOfTheCompositionNotYetCommitted) {
  const std::vector<Case> cases{
      {"letters in a composition", {typed('n'), typed('i')}, U"ni"},
      {"a commit empties it, the next composition starts anew",
       {typed('n'), typed('i'), typed(' '), commit, typed('h'), typed('a')}, U"ha"},
      {"a key the engine passes on ends what it held", {typed('n'), typed('1'), to_page, typed('w')}, U"w"},
      {"backspace takes back the last letter", {typed('z'), typed('h'), typed('x'), pressed(Key::erase)}, U"zh"},
      {"backspace with nothing held", {pressed(Key::erase), typed('a')}, U"a"},
      {"escape drops the composition", {typed('z'), typed('h'), pressed(Key::cancel), typed('w')}, U"w"},
      {"keys without text change nothing", {typed('z'), pressed(Key::other), typed('h')}, U"zh"},
  };
  for (const Case& example : cases) {
    HeldComposition held;
    for (const Step& step : example.steps) {
      if (step.what == Step::engine) held.to_engine(step.kind, step.character);
      if (step.what == Step::page) held.reached_page();
      if (step.what == Step::commit) held.committed();
    }
    EXPECT_EQ(held.take(), example.held) << example.name;
    EXPECT_EQ(held.take(), U"") << example.name << ": taken once";
  }
}

}  // namespace
}  // namespace penwick::platform::gui
