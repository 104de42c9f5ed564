// Tags added one after another in the tags page's field as a writer adds
// them: each Return goes with the next word typed at once, so that the next
// word is typed, or composed by an input method, while the tag before it goes
// in and the page reloads its list; now and then three in one breath, each
// Return after the first pressed while the tag before it still goes in. Each
// tag must land in the manifest, in order, and on the page, and the field
// must keep the word typed after the last.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "harness.hpp"
#include "json/reader.hpp"
#include "support/test_support.hpp"

namespace penwick::e2e {

// The strings the manifest of the library folder `root` keeps at `path`; none while it keeps none there.
inline std::vector<std::string> manifest_strings(const fs::path& root, const std::vector<std::string>& path) {
  auto value = json::parse_json(penwick::testing::read_bytes(root / ".novel" / "manifest.json"));
  if (!value) return {};
  std::optional<json::Value> at = *value;
  for (const std::string& key : path) at = at ? json::find_member(*at, key) : std::nullopt;
  std::vector<std::string> strings;
  if (at && at->is(json::Kind::array))
    for (const auto& item : at->items()) strings.emplace_back(item.string());
  return strings;
}

// A word's Pinyin letters and what a Pinyin engine commits for them.
struct PinyinWord {
  std::string letters;
  std::string characters;
};

inline const std::vector<PinyinWord> tag_words{
    {"beijing", "北京"}, {"gushi", "故事"},    {"chuntian", "春天"}, {"kafei", "咖啡"},  {"shijie", "世界"},   {"pengyou", "朋友"},
    {"xuexiao", "学校"}, {"dianying", "电影"}, {"yinyue", "音乐"},   {"tianqi", "天气"}, {"shenghuo", "生活"}, {"zhongguo", "中国"},
    {"shijian", "时间"}, {"gongzuo", "工作"},  {"wenti", "问题"},
};

class TagTyping {
 public:
  // Tags for `rel` of the library folder `root`; `through_engine` when a Pinyin engine takes the keys.
  TagTyping(AppRun& app, fs::path root, std::string rel, bool through_engine)
      : app_(app), root_(std::move(root)), rel_(std::move(rel)), through_engine_(through_engine) {}

  // Opens the tags page, clicks into its field and types the next word there.
  void start() {
    added_ = manifest_strings(root_, {"tags", rel_});
    app_.eval("document.querySelector('.place[aria-label=\"标签\"]').click(); return null;");
    ASSERT_TRUE(app_.page_eventually("document.querySelector('.tag-form input') !== null"));
    click_on(app_, ".tag-form input");
    ASSERT_TRUE(app_.page_eventually("document.activeElement === document.querySelector('.tag-form input')"));
    in_window(app_, "type --delay 30 '" + tag_words[next_].letters + " '");
    // The first keys may wait while an engine loads its dictionaries.
    field_shows(typed(tag_words[next_]), 90s);
  }

  // `rounds` times: Return and the next word at once, at a quick pace and at
  // a writer's, so that the list reloads after the word or while it is
  // composed; each third time three such in one breath, first quickly, then
  // at a writer's pace. Stops at the first round that went wrong.
  void add_typing_on(std::size_t rounds) {
    for (std::size_t round = 0; round < rounds && !failed_; ++round) {
      if (round % 3 == 2) add_typing_on_words(3, breaths_++ % 2 == 0 ? "20" : "100");
      else add_typing_on_words(1, round % 3 == 0 ? "30" : "120");
    }
  }

 private:
  // `count` times Return and the next word, in one go at `pace` ms a key.
  void add_typing_on_words(std::size_t count, const std::string& pace) {
    ASSERT_LT(next_ + count, tag_words.size()) << "no words left";
    // `type` takes every argument after it as text: each Return and word take a call of their own.
    std::string keys = "xdotool windowactivate --sync " + app_.window_id();
    std::string words = tag_words[next_].letters;
    for (std::size_t word = 0; word < count; ++word) {
      added_.push_back(through_engine_ ? tag_words[next_].characters : tag_words[next_].letters);
      keys += (word == 0 ? " " : " && xdotool ") + std::string("key Return type --delay ") + pace + " '" + tag_words[++next_].letters + " '";
      words += " " + tag_words[next_].letters;
    }
    SCOPED_TRACE(words + ", each added while the next is typed, at " + pace + " ms a key");
    static_cast<void>(run_command(keys));
    if (!eventually([&] { return manifest_strings(root_, {"tags", rel_}) == added_; })) {
      failed_ = true;
      ADD_FAILURE() << "the manifest has " << ::testing::PrintToString(manifest_strings(root_, {"tags", rel_}));
    }
    EXPECT_TRUE(app_.page_eventually("[...document.querySelectorAll('.tagged-row .chip')].some((chip) => chip.textContent === " +
                                     js_literal(added_.back() + " ×") + ")"));
    field_shows(typed(tag_words[next_]), 30s);
  }

  // What the field holds after the word's letters and a space.
  [[nodiscard]] std::string typed(const PinyinWord& word) const { return through_engine_ ? word.characters : word.letters + " "; }

  void field_shows(const std::string& text, std::chrono::milliseconds limit) {
    const std::string value = "document.querySelector('.tag-form input').value";
    if (app_.page_eventually(value + " === " + js_literal(text), limit)) return;
    failed_ = true;
    ADD_FAILURE() << "the field shows " << app_.eval("return " + value + ";") << ", not " << text;
  }

  AppRun& app_;
  fs::path root_;
  std::string rel_;
  bool through_engine_;
  std::size_t next_ = 0;
  std::size_t breaths_ = 0;
  std::vector<std::string> added_;
  bool failed_ = false;
};

}  // namespace penwick::e2e
