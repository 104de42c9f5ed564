#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/held_composition.hpp"

namespace penwick::platform::gui {
namespace {

using Key = HeldComposition::Key;

// A press goes to the engine, which may commit while it answers; then the
// press ends. One the module lets on to the view may be kept from the page
// there; the rest reach it.
struct Press {
  Key kind = Key::character;
  char32_t character = 0;
  std::vector<std::u32string> commits;  // what the engine committed meanwhile, if anything
  bool reached_view = false;
};

Press typed(char32_t character) { return {.character = character}; }
Press typed_committing(char32_t character, std::u32string commit) { return {.character = character, .commits = {std::move(commit)}}; }
Press pressed(Key kind) { return {.kind = kind}; }

void play(HeldComposition& held, const std::vector<Press>& presses) {
  for (const Press& press : presses) {
    held.to_engine(press.kind, press.character);
    for (const std::u32string& commit : press.commits) held.committed(commit);
    const bool kept = press.reached_view && held.keep_from_page();
    held.press_ended(press.reached_view && !kept);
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
      {"a key the engine passes on with nothing held",
       {{.character = '1', .commits = {U"1"}, .reached_view = true}, typed('w')}, U"w"},
      {"a modifier passed on changes nothing", {typed('n'), {.kind = Key::modifier, .reached_view = true}, typed('w')}, U"nw"},
      {"a key without text passed on with nothing held", {{.kind = Key::other, .reached_view = true}, typed('w')}, U"w"},
      {"a key passed on after the engine committed what it held",
       {typed('n'), {.character = '.', .commits = {U"你"}, .reached_view = true}, typed('w')}, U"w"},
      {"backspace takes back the last letter", {typed('z'), typed('h'), typed('x'), pressed(Key::erase)}, U"zh"},
      {"backspace with nothing held", {pressed(Key::erase), typed('a')}, U"a"},
      {"escape drops the composition", {typed('z'), typed('h'), pressed(Key::cancel), typed('w')}, U"w"},
      {"keys without text change nothing", {typed('z'), pressed(Key::other), typed('h')}, U"zh"},
      {"a shortcut the engine takes changes nothing", {typed('z'), pressed(Key::shortcut), typed('h')}, U"zh"},
      {"a first letter committed alone holds nothing", {typed_committing('a', U"a"), typed('b')}, U"b"},
  };
  for (const Case& example : cases) {
    HeldComposition held;
    play(held, example.presses);
    EXPECT_FALSE(held.in_doubt()) << example.name;
    const HeldComposition::Lost lost = held.take();
    EXPECT_EQ(lost.keys, example.held) << example.name;
    EXPECT_EQ(lost.fallback_characters, 0) << example.name;
    EXPECT_EQ(held.take().keys, U"") << example.name << ": taken once";
  }
}

// The daemon died with a key on its way: the module's fallback dropped
// what the engine held ("wo", or nothing), and then committed the key's own
// character alone, once or twice, or let the key on to the page without a
// trace, or swallowed it there; a key without text it let on is kept from
// the page, and a shortcut, which does nothing to them, goes on after the letters.
TEST(HeldComposition, AKeyTheFallbackTookIsInDoubtUntilTheDaemonAnswers) {
  struct Fallback {
    const char* name;
    std::vector<Press> presses;
    int on_page;  // the fallback's characters on the page
    std::u32string held;
    bool kept_goes_on = false;
  };
  const std::vector<Fallback> fallbacks{
      {"committed alone over letters", {typed('w'), typed('o'), typed_committing('m', U"m")}, 1, U"wom"},
      {"committed alone and passed on over letters",
       {typed('w'), typed('o'), {.character = 'm', .commits = {U"m"}, .reached_view = true}},
       1,
       U"wom"},
      {"passed on over letters without a commit", {typed('w'), typed('o'), {.character = 'm', .reached_view = true}}, 0, U"wom"},
      {"passed on without a commit, nothing held", {typed_committing('w', U"w"), {.character = 'o', .reached_view = true}}, 0, U"o"},
      {"committed twice, nothing held", {{.character = 'w', .commits = {U"w", U"w"}, .reached_view = true}}, 2, U"w"},
      {"backspace let on over letters", {typed('w'), typed('o'), {.kind = Key::erase, .reached_view = true}}, 0, U"w"},
      {"escape let on over letters", {typed('w'), typed('o'), {.kind = Key::cancel, .reached_view = true}}, 0, U""},
      {"another key without text let on over letters", {typed('w'), {.kind = Key::other, .reached_view = true}}, 0, U"w"},
      {"a shortcut let on over letters", {typed('w'), {.kind = Key::shortcut, .reached_view = true}}, 0, U"w", true},
  };
  for (const Fallback& fallback : fallbacks) {
    HeldComposition held;
    play(held, fallback.presses);
    EXPECT_TRUE(held.in_doubt()) << fallback.name;
    // What the module commits meanwhile, outside any press (on the daemon's
    // death, say), changes nothing of what is kept.
    held.committed(U"w");
    const HeldComposition::Lost lost = held.take();
    EXPECT_EQ(lost.fallback_characters, fallback.on_page) << fallback.name;
    EXPECT_EQ(lost.keys, fallback.held) << fallback.name;
    EXPECT_EQ(lost.kept_goes_on, fallback.kept_goes_on) << fallback.name;
    EXPECT_FALSE(held.in_doubt()) << fallback.name;
  }

  // The daemon answers: the commit was the engine's own, and the next composition starts anew.
  HeldComposition held;
  play(held, {typed('w'), typed('o'), typed_committing('m', U"m")});
  EXPECT_FALSE(held.engine_alive());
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

  // A key kept from the page was the live engine's to pass on: it goes on
  // once the daemon answers, and only then. A shortcut it passed on left its
  // composition as it was.
  play(held, {typed('w'), {.kind = Key::erase, .reached_view = true}});
  EXPECT_TRUE(held.engine_alive());
  EXPECT_FALSE(held.engine_alive());
  play(held, {typed('z'), typed('h'), {.kind = Key::shortcut, .reached_view = true}});
  EXPECT_TRUE(held.engine_alive());
  play(held, {typed('o')});
  EXPECT_EQ(held.take().keys, U"zho");
}

// The window ends a composition by moving the focus. One the module stops
// showing there and then stays on the page as it was shown, and the engine
// commits nothing more for it: nothing waits, and a daemon that goes later
// takes no letters of it along. One the module still shows is committed later.
TEST(HeldComposition, ACommitIsAwaitedForAnEndedCompositionOnlyWhileTheModuleStillShowsIt) {
  struct Ended {
    const char* name;
    std::vector<Press> presses;
    bool still_shown;
    bool commit_to_come;
    std::u32string held_after;
  };
  const std::vector<Ended> cases{
      {"letters no longer shown", {typed('z'), typed('h')}, false, false, U""},
      {"letters still shown", {typed('z'), typed('h')}, true, true, U"zh"},
      {"nothing held, nothing shown", {typed_committing(' ', U"中")}, false, false, U""},
      {"nothing held, something shown", {typed_committing(' ', U"中")}, true, false, U""},
      {"a key in doubt keeps its letters", {typed('w'), typed('o'), typed_committing('m', U"m")}, false, false, U"wom"},
  };
  for (const Ended& ended : cases) {
    HeldComposition held;
    play(held, ended.presses);
    EXPECT_EQ(held.commit_to_come(ended.still_shown), ended.commit_to_come) << ended.name;
    EXPECT_EQ(held.take().keys, ended.held_after) << ended.name;
  }
}

}  // namespace
}  // namespace penwick::platform::gui
