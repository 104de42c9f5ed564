#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/held_composition.hpp"

namespace penwick::platform::gui {
namespace {

using Key = HeldComposition::Key;

// A press goes to the engine, which may commit while it answers; then the
// press ends, on the page or not.
struct Press {
  Key kind = Key::character;
  char32_t character = 0;
  std::u32string commit;  // what the engine committed meanwhile, if anything
  bool reached_page = false;
};

Press typed(char32_t character) { return {.character = character}; }
Press typed_committing(char32_t character, std::u32string commit) { return {.character = character, .commit = std::move(commit)}; }
Press pressed(Key kind) { return {.kind = kind}; }

void play(HeldComposition& held, const std::vector<Press>& presses) {
  for (const Press& press : presses) {
    held.to_engine(press.kind, press.character);
    if (!press.commit.empty()) held.committed(press.commit);
    held.press_ended(press.reached_page);
  }
}

struct Case {
  const char* name;
  std::vector<Press> presses;
  std::u32string held;
};

TEST(HeldComposition, KeepsTheKeysOfTheCompositionNotYetCommitted) {
  const std::vector<Case> cases{
      {"letters in a composition", {typed('n'), typed('i')}, U"ni"},
      {"a commit empties it, the next composition starts anew",
       {typed('n'), typed('i'), typed_committing(' ', U"你"), typed('h'), typed('a')}, U"ha"},
      {"a key the engine passes on with nothing held", {{.character = '1', .reached_page = true}, typed('w')}, U"w"},
      {"a key without text passed on ends what it held", {typed('n'), {.kind = Key::other, .reached_page = true}, typed('w')}, U"w"},
      {"a key passed on after the engine committed what it held",
       {typed('n'), {.character = '.', .commit = U"你", .reached_page = true}, typed('w')}, U"w"},
      {"backspace takes back the last letter", {typed('z'), typed('h'), typed('x'), pressed(Key::erase)}, U"zh"},
      {"backspace with nothing held", {pressed(Key::erase), typed('a')}, U"a"},
      {"escape drops the composition", {typed('z'), typed('h'), pressed(Key::cancel), typed('w')}, U"w"},
      {"keys without text change nothing", {typed('z'), pressed(Key::other), typed('h')}, U"zh"},
      {"a first letter committed alone holds nothing", {typed_committing('a', U"a"), typed('b')}, U"b"},
  };
  for (const Case& example : cases) {
    HeldComposition held;
    play(held, example.presses);
    EXPECT_FALSE(held.in_doubt()) << example.name;
    const HeldComposition::Lost lost = held.take();
    EXPECT_EQ(lost.keys, example.held) << example.name;
    EXPECT_FALSE(lost.erase_fallback) << example.name;
    EXPECT_EQ(held.take().keys, U"") << example.name << ": taken once";
  }
}

// The daemon died with "m" on its way: the fallback committed "m" alone,
// also when the key went on to the page, or let the key on to the page
// without a trace; "wo" went with the daemon.
TEST(HeldComposition, ACharacterLetThroughOverAHeldCompositionIsInDoubtUntilTheDaemonAnswers) {
  struct Fallback {
    Press press;
    bool on_page;
  };
  const std::vector<Fallback> fallbacks{{{.character = 'm', .commit = U"m"}, true},
                                        {{.character = 'm', .commit = U"m", .reached_page = true}, true},
                                        {{.character = 'm', .reached_page = true}, false}};
  for (const Fallback& fallback : fallbacks) {
    HeldComposition held;
    play(held, {typed('w'), typed('o'), fallback.press});
    EXPECT_TRUE(held.in_doubt()) << fallback.on_page;
    const HeldComposition::Lost lost = held.take();
    EXPECT_EQ(lost.erase_fallback, fallback.on_page);
    EXPECT_EQ(lost.keys, U"wom") << fallback.on_page;
    EXPECT_FALSE(held.in_doubt()) << fallback.on_page;
  }

  // The daemon answers: the commit was the engine's own, and the next composition starts anew.
  HeldComposition held;
  play(held, {typed('w'), typed('o'), typed_committing('m', U"m")});
  held.engine_alive();
  EXPECT_FALSE(held.in_doubt());
  play(held, {typed('n')});
  EXPECT_EQ(held.take().keys, U"n");

  // The engine's own commits of what it held are never in doubt, nor a
  // character it commits after them.
  play(held, {typed('w'), typed('o'), typed_committing(' ', U"我"), typed('a'), typed_committing('1', U"啊")});
  held.to_engine(Key::character, 'M');
  held.committed(U"wo");
  held.committed(U"M");
  held.press_ended(false);
  EXPECT_FALSE(held.in_doubt());
  EXPECT_EQ(held.take().keys, U"");
}

}  // namespace
}  // namespace penwick::platform::gui
