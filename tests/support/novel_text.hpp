// Novel-like text for tests and benchmarks, the same on every run.
//
// The text is drawn the way a novel's words fall: a vocabulary of words of
// one to four characters made from a few hundred common characters, each
// word and each character taken with a Zipf spread (a few very common, a
// long tail of rare ones), in sentences of varied length with commas,
// dialogue and now and then a Latin word. So a block of it holds as many
// different characters and pairs as a novel's does, unlike a few sentences
// repeated, whose index is a fraction of a real one's.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace penwick::testing {

// Common characters, roughly the most frequent first.
inline constexpr std::string_view common_characters =
    "的一是不了人我在有他这为之大来以个中上们到说国和地也子时道出而要于就下得可你年生自会那后能对着事其里所去行过家十用发天如"
    "然作方成者多日都三小军二无同么经法当起与好看学进种将还分此心前面又定见只主没公从知使全文外等本长回明手问头向点正动理化意"
    "开高现已体她相关由名两把重给被新因最却几听气力立光身走想老情样门山水些眼边路马风雪夜城声话白色黑红花月云林树河江湖海石刀"
    "剑血死活笑哭叫喊拿放推拉坐站跑飞打杀救帮答告诉觉感认希望喜欢讨厌害怕担突终忽仍依旧果竟居似乎像仿直切半师父兄弟姐妹亲儿女"
    "友敌客先姑娘少爷夫孩男皇帝官兵士掌派武功内轻阵灵修炼境界丹药宝乾坤阴阳五东西南北左右远近低深浅短慢冷热暗早晚春夏秋冬今昨"
    "朝夕晨昏午间房屋院墙窗桌椅床灯火烟酒茶饭菜肉鱼鸡鸭牛羊狗猫鸟虫草木竹松柏梅兰菊桃李杏柳雨雷电霜露冰雾影音味颜形状题办候世"
    "脸脚背双神眉嘴角额鼻耳衣服袖腰带鞋帽包袱银金铜钱贝书信纸笔墨砚琴棋画诗词歌赋史集规矩礼节份权财富命运缘报应存亡胜负输赢失"
    "败坏错真假虚实非善恶美丑邪清浊暖苦甜酸辣咸香臭软硬干湿静忙闲急缓安危怒哀乐惊恐忧思悲离合爱恨仇恩怨贪嗔痴疑悔羞愧骄傲谦勇"
    "敢懦弱聪愚蠢忠诚叛任尊漠沉吵闹寂寞孤独束缚险";

class NovelText {
 public:
  explicit NovelText(std::uint32_t seed) : random_(seed) {
    for (std::size_t at = 0; at < common_characters.size(); at += 3) characters_.push_back(common_characters.substr(at, 3));
    std::mt19937 vocabulary_random(20240917);  // one vocabulary for every text
    const std::vector<double> character_weights = zipf(characters_.size(), 0.8);
    std::discrete_distribution<std::size_t> character(character_weights.begin(), character_weights.end());
    std::discrete_distribution<int> length({30, 52, 12, 6});
    // The most frequent characters stand alone as the most frequent words.
    for (std::size_t i = 0; i < 12; ++i) words_.emplace_back(characters_[i]);
    while (words_.size() < vocabulary_size) {
      std::string word;
      for (int n = length(vocabulary_random) + 1; n > 0; --n) word += characters_[character(vocabulary_random)];
      words_.push_back(std::move(word));
    }
    const std::vector<double> word_weights = zipf(words_.size(), 1.0);
    word_ = std::discrete_distribution<std::size_t>(word_weights.begin(), word_weights.end());
  }

  // One paragraph of about `characters` characters or a little more, ended by "\n".
  std::string paragraph(std::size_t characters) {
    std::string text;
    std::size_t count = 0;
    const bool dialogue = chance(0.3);
    if (dialogue) {
      text += speakers[pick(std::size(speakers))];
      text += "说：“";
    }
    while (count < characters) {
      const std::size_t words = 3 + pick(12);
      for (std::size_t i = 0; i < words; ++i) {
        if (chance(0.001)) {
          text += latin_words[pick(std::size(latin_words))];
          continue;
        }
        const std::string& word = words_[word_(random_)];
        text += word;
        count += word.size() / 3;
      }
      text += count < characters ? (chance(0.7) ? "，" : "。") : (chance(0.8) ? "。" : (chance(0.5) ? "！" : "？"));
      ++count;
    }
    if (dialogue) text += "”";
    return text + "\n";
  }

  // A chapter of about `characters` characters: a heading, then paragraphs
  // of varied length separated by blank lines.
  std::string chapter(int number, std::size_t characters) {
    std::string text = "# 第" + std::to_string(number) + "章 " + words_[word_(random_)] + words_[word_(random_)] + "\n\n";
    while (character_count(text) < characters) text += paragraph(20 + pick(180)) + "\n";
    return text;
  }

  // The vocabulary's word of rank `rank` (0 the most frequent), which the
  // text holds about in proportion to 1 / (rank + 5).
  [[nodiscard]] const std::string& word(std::size_t rank) const { return words_.at(rank); }

  // Characters (Unicode scalar values) of UTF-8 text.
  static std::size_t character_count(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return count;
  }

 private:
  static constexpr std::size_t vocabulary_size = 20000;
  static constexpr double zipf_offset = 4;
  static constexpr std::string_view speakers[] = {"他", "她", "老人", "师父", "掌门", "少年", "那人"};
  static constexpr std::string_view latin_words[] = {"OK", "Morgan", "London", "GPS", "Python", "iPhone", "Alpha"};

  static std::vector<double> zipf(std::size_t count, double exponent) {
    std::vector<double> weights;
    for (std::size_t rank = 1; rank <= count; ++rank) {
      weights.push_back(1.0 / std::pow(static_cast<double>(rank + zipf_offset), exponent));
    }
    return weights;
  }

  bool chance(double probability) { return std::uniform_real_distribution<double>(0, 1)(random_) < probability; }
  std::size_t pick(std::size_t count) { return random_() % count; }

  std::mt19937 random_;
  std::vector<std::string_view> characters_;
  std::vector<std::string> words_;
  std::discrete_distribution<std::size_t> word_;
};

}  // namespace penwick::testing
