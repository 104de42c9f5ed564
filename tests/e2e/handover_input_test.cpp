// A step that opens another manuscript in place of the one typed in, beside
// eight busy loops that share two cores with the window. Another manuscript
// dragged in the tree: the press on its row asks for it, and what is typed
// with the drag goes into it where the writer left it, none into the one
// typed in. An import from the menu, a Word file dropped from another
// program: what is typed in the same breath goes into the manuscript typed
// in, at its caret and as the input method commits it, until the opened one
// shows; what follows goes into the opened one at its start. The page
// records when it drew the opened manuscript and the text it took before
// and after, so the test tells which keys belong where.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "busy_machine.hpp"
#include "harness.hpp"
#include "input_engines.hpp"
#include "support/test_support.hpp"
#include "two_manuscripts.hpp"
#include "word_file.hpp"

namespace penwick::e2e {
namespace {

using penwick::testing::read_bytes;
using penwick::testing::write_bytes;

const std::string typed_in_text = "甲稿\n第一段。\n";
const std::string moved_text = "# 乙稿\n第一段。\n";
const std::string imported_text = "# 长河\n长河落日圆。\n";
const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";

// From now on the page records the text it takes, typed or committed by an
// input method: all of it, and apart what it took until it had drawn a
// manuscript whose text holds `opened`.
void record_until_drawn(AppRun& app, const std::string& opened) {
  app.eval("const opened = " + js_literal(opened) + ";" + R"(
    const record = { before: '', all: '', drawn: false };
    window.__handover = record;
    addEventListener('beforeinput', (event) => {
      if (window.__handover !== record || !['insertText', 'insertFromComposition'].includes(event.inputType)) return;
      record.all += event.data ?? '';
      if (!record.drawn) record.before += event.data ?? '';
    }, true);
    const watch = new MutationObserver(() => {
      if (!document.querySelector('.cm-content')?.textContent.includes(opened)) return;
      watch.disconnect();
      requestAnimationFrame(() => setTimeout(() => { record.drawn = true; }, 0));
    });
    watch.observe(document.querySelector('.editor-host'), { childList: true, subtree: true, characterData: true });
    return null;)");
}

// A step under test: the manuscript typed in with its text before, and
// whether the opened one holds `tail` where the writer left it.
struct Step {
  fs::path typed_in;
  std::string typed_in_before;
  fs::path opened;
  std::function<bool(const std::string& opened, const std::string& tail)> holds_at_its_place;
};

// Waits until the page has drawn the opened manuscript and taken all the
// text `complete` asks for, and the files hold that text in order: at the
// end of the manuscript typed in (all the page took before it drew the
// opened one, at least), the rest in the opened one at its place.
void expect_handed_over(AppRun& app, const Step& step, const std::function<bool(const std::string&)>& complete) {
  std::string before;
  std::string all;
  std::string head;
  const bool handed_over = eventually(
      [&] {
        const json::Value record = app.eval_value("return [window.__handover.drawn, window.__handover.before, window.__handover.all];");
        before = record.items()[1].string();
        all = record.items()[2].string();
        const std::string typed_in = read_bytes(step.typed_in);
        if (!record.items()[0].boolean() || !complete(all) || !typed_in.starts_with(step.typed_in_before)) return false;
        head = typed_in.substr(step.typed_in_before.size());
        return all.starts_with(head) && step.holds_at_its_place(read_bytes(step.opened), all.substr(head.size()));
      },
      120s);
  EXPECT_TRUE(handed_over) << "typed: " << all << "\ntyped in: " << read_bytes(step.typed_in)
                           << "\nopened: " << read_bytes(step.opened).substr(0, 200);
  EXPECT_TRUE(head.starts_with(before)) << "taken before the opened one showed: " << before << "\nin the one typed in: " << head;
}

// How a writer types, and the import each one tries.
struct Writer {
  std::optional<Engine> engine;
  std::string keys;   // typed in the same breath as a move
  std::string typed;  // what they give
  enum class Import { from_the_menu, dropped, none } import;
};

void PrintTo(const Writer& writer, std::ostream* out) { *out << (writer.engine ? engine_name(*writer.engine) : "none"); }

class KeysAcrossAStep : public ::testing::TestWithParam<Writer> {
 protected:
  TwoManuscripts library;
  fs::path word_file = library.home.path() / "long-book.docx";
  bool made = make_library();
  std::unique_ptr<InputEngine> engine =
      GetParam().engine ? std::make_unique<InputEngine>(*GetParam().engine, library.home.path() / "input-method") : nullptr;
  BusyLoops loops{8, BusyLoops::Cores::two_shared};
  AppRun app{library.profile, {}, true, engine ? engine->environment() : std::vector<std::string>{}};

  KeysAcrossAStep() { loops.leave_cores(); }

  bool make_library() {
    write_bytes(library.first, typed_in_text);
    write_bytes(library.second, moved_text);
    fs::create_directories(library.profile.library() / "卷一");
    write_bytes(library.home.path() / "changhe.md", imported_text);
    if (GetParam().import == Writer::Import::dropped) write_large_word_file(word_file, 10);
    return true;
  }

  // Opens `rel` by a click and waits until its text shows.
  void open(const std::string& rel, const std::string& text) {
    click_on(app, row_named(rel));
    EXPECT_TRUE(app.page_eventually(shown + ".startsWith(" + js_literal(text.substr(0, text.find('\n'))) + ")", 60s));
  }

  // Opens `rel`, of the text `text`, and leaves it with the caret at its end,
  // put there by a click on its last line, once that place is kept.
  void leave_at_end(const std::string& rel, const std::string& text) {
    open(rel, text);
    click_on(app, ".cm-content .cm-line:last-child");
    const std::string key = "penwick11.caret.[\"managed\"," + js_literal(rel) + "]";
    EXPECT_TRUE(app.page_eventually("localStorage.getItem(" + js_literal(key) + ") === String(" + js_literal(text) + ".length)", 60s));
  }
};

// 乙 was opened once and left at its end. With 甲 open, 乙 is dragged into
// the folder 卷一 and the keys typed at once, 20 ms apart: all go in at 乙's
// end, and so do those typed once it shows; then, back in 甲, dragged out
// again with the keys 100 ms apart, so that the move opens 乙 while they are
// typed. Last, an import while the writer types: a small Markdown file from
// the menu, typed as its dialog goes; or a Word file dropped from another
// program, with words typed while it is read and once it shows.
TEST_P(KeysAcrossAStep, GoWhereThePressOrTheManuscriptTypedInLeadsThenWhereTheOpenedOneWasLeft) {
  const Writer& writer = GetParam();
  ASSERT_TRUE(app.page_eventually("document.querySelector('" + row_named("乙.md") + "') !== null", 60s));
  leave_at_end("乙.md", moved_text);
  click_on(app, row_named("卷一"));
  leave_at_end("甲.md", typed_in_text);
  struct Move {
    std::string delay, from, onto;
    fs::path moved;
  };
  const std::vector<Move> moves{{"20", "乙.md", row_named("卷一"), library.profile.library() / "卷一" / "乙.md"},
                                {"100", "卷一/乙.md", ".tree-row.root-row", library.second}};
  std::string second = moved_text;
  for (const Move& move : moves) {
    open("甲.md", typed_in_text);
    static_cast<void>(run_command("xdotool " + drag_command(app, row_named(move.from), move.onto, 0.6) + " type --delay " +
                                  move.delay + " '" + writer.keys + "'"));
    second += writer.typed;
    EXPECT_TRUE(eventually([&] { return fs::exists(move.moved) && read_bytes(move.moved) == second; }, 60s))
        << (fs::exists(move.moved) ? read_bytes(move.moved) : "not moved");
    // Typed once 乙 shows, the keys go on there.
    EXPECT_TRUE(app.page_eventually(shown + ".startsWith('# 乙稿')", 60s));
    second += writer.typed;
    in_window(app, "type --delay 20 '" + writer.keys + "'");
    EXPECT_TRUE(eventually([&] { return read_bytes(move.moved) == second; }, 60s)) << read_bytes(move.moved);
    EXPECT_EQ(read_bytes(library.first), typed_in_text);
  }

  if (writer.import == Writer::Import::from_the_menu) {
    open("甲.md", typed_in_text);
    record_until_drawn(app, "长河落日圆");
    const Step step{library.first, read_bytes(library.first), library.profile.library() / "changhe.md",
                    [](const std::string& opened, const std::string& tail) { return opened == tail + imported_text; }};
    app.eval("window.__penwickEmit('writer-menu', 'import-md'); return null;");
    const std::string dialog = fill_dialog("导入文稿", "changhe.md");
    // Typed as the dialog goes: keys typed while it still shows are its own.
    static_cast<void>(run_command("xdotool " + click_dialog_button(dialog) + " && while xdotool search --onlyvisible --name "
                                  "'^导入文稿$' >/dev/null; do :; done; xdotool type --delay 60 " + alphabet));
    expect_handed_over(app, step, [](const std::string& all) { return all == alphabet; });
  }
  if (writer.import == Writer::Import::dropped) {
    open("甲.md", typed_in_text);
    record_until_drawn(app, "第1章 山雨");
    const Step step{library.first, read_bytes(library.first), library.profile.library() / "卷一" / "long-book.md",
                    [](const std::string& opened, const std::string& tail) { return opened.starts_with(tail + "# 第1章 山雨\n"); }};
    ASSERT_TRUE(drop_files_from_another_program(app, {word_file}, point_in(app, row_named("卷一"))));
    // Words typed in 甲 while the file is read, until a word after the imported one shows.
    std::string typed;
    for (bool drawn = false; !drawn && typed.size() < 40 * writer.typed.size();) {
      drawn = app.eval("return window.__handover.drawn;") == "true";
      in_window(app, "type --delay 20 '" + writer.keys + "'");
      typed += writer.typed;
    }
    expect_handed_over(app, step, [&](const std::string& all) { return all == typed; });
  }
}

INSTANTIATE_TEST_SUITE_P(
    Loaded, KeysAcrossAStep,
    ::testing::Values(Writer{std::nullopt, "Tdra0Z", "Tdra0Z", Writer::Import::from_the_menu},
                      Writer{Engine::ibus_libpinyin, "women 1shijie 2", "我们1世界2", Writer::Import::none},
                      Writer{Engine::fcitx5_pinyin, "women 1shijie 2", "我们1世界2", Writer::Import::dropped}),
    [](const auto& info) { return input_method_name(info.param.engine); });

}  // namespace
}  // namespace penwick::e2e
