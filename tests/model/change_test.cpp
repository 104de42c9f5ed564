/*
 * Tests change_arg, which reads the op argument of the mutate command into a Change variant. A
 * Change arrives either as an object with a "kind" tag and named fields, or as an array whose
 * first element is the kind and whose remaining elements are the fields in declaration order. An
 * Item inside it may also be a {root, rel} object or a two-element array. One test pairs both
 * forms of every kind with one expected value, the next pins the exact error text and which
 * failure wins when several apply, and the last covers a missing or empty op.
 */
#include "model/change.hpp"
#include "parsed_value.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "json/reader.hpp"
#include "support/test_support.hpp"

namespace penwick::model {

using namespace json;

namespace {

using testing::FailsWith;

// The arguments of a `mutate` call as the command boundary holds them:
// members sorted, each key once.
std::expected<Change, std::string> read_op(std::string_view op) {
  // Wraps op as the value of an "op" key and parses the whole text, so op must be valid JSON on
  // its own.
  return change_arg(parsed_value(R"({"op":)" + std::string(op) + "}"));
}

// Every failure message begins with this text naming the op key and the mutate command.
constexpr std::string_view prefix = "invalid args `op` for command `mutate`: ";

// The object form and array form of one Change, both expected to decode to the same value.
struct KindCase {
  std::string_view object;
  std::string_view array;
  Change expected;
};

TEST(Change, ReadsEveryKindFromTheObjectAndTheArrayForm) {
  // An empty rel names the root itself.
  const Item root{"managed", ""};
  const Item chapter{"managed", "卷一/第一章.md"};
  const Item peer{"a1b2", "notes"};
  // The rows cover several rules. Object keys may come in any order, and unknown keys such as
  // "extra" are skipped. Optional fields may be left out in object form but must be written as
  // null in array form. Array form follows declaration order, so copyDraft takes text before name.
  // Split parts may mix both forms, and a part's own "kind" key is ignored.
  const KindCase cases[] = {
      {R"({"kind":"welcome","en":true})", R"(["welcome",true])", {Change::Welcome{true}}},
      {R"({"kind":"newPeer","name":"灵感"})", R"(["newPeer","灵感"])", {Change::NewPeer{"灵感"}}},
      {R"({"name":"B","root":"a1b2","kind":"renamePeer"})", R"(["renamePeer","a1b2","B"])",
       {Change::RenamePeer{"a1b2", "B"}}},
      {R"({"kind":"newDocument","dir":{"root":"managed","rel":""},"en":false})",
       R"(["newDocument",["managed",""],false])", {Change::NewDocument{root, false}}},
      {R"({"kind":"newFolder","dir":["managed",""],"name":"卷二"})", R"(["newFolder",["managed",""],"卷二"])",
       {Change::NewFolder{root, "卷二"}}},
      {R"({"kind":"rename","at":{"root":"managed","rel":"卷一/第一章.md"},"name":"序章.md"})",
       R"(["rename",{"root":"managed","rel":"卷一/第一章.md"},"序章.md"])", {Change::Rename{chapter, "序章.md"}}},
      {R"({"kind":"move","at":["managed","卷一/第一章.md"],"to":["a1b2","notes"],"before":"b.md"})",
       R"(["move",["managed","卷一/第一章.md"],["a1b2","notes"],"b.md"])", {Change::Move{chapter, peer, "b.md"}}},
      {R"({"kind":"move","at":["managed","卷一/第一章.md"],"to":["a1b2","notes"]})",
       R"(["move",["managed","卷一/第一章.md"],["a1b2","notes"],null])", {Change::Move{chapter, peer, std::nullopt}}},
      // The root itself reads; the trash operation refuses it.
      {R"({"kind":"trash","at":["managed",""]})", R"(["trash",["managed",""]])", {Change::Trash{root}}},
      {R"({"kind":"restore","root":"managed","key":"a.md"})", R"(["restore","managed","a.md"])",
       {Change::Restore{"managed", "a.md"}}},
      {R"({"kind":"purgeTrash","root":"managed","keys":["a.md","b"],"revision":"r1"})",
       R"(["purgeTrash","managed",["a.md","b"],"r1"])", {Change::PurgeTrash{"managed", {"a.md", "b"}, "r1"}}},
      {R"({"kind":"purgeTrash","root":"managed","keys":[],"revision":"r1"})", R"(["purgeTrash","managed",[],"r1"])",
       {Change::PurgeTrash{"managed", {}, "r1"}}},
      {R"({"kind":"unmount","root":"a1b2","extra":{"kind":7}})", R"(["unmount","a1b2"])", {Change::Unmount{"a1b2"}}},
      {R"({"kind":"split","at":["managed","书.md"],"dir":["managed",""],"revision":"r2",)"
       R"("parts":[{"from":0,"title":"第一章","volume":"","group":0,"kind":"chapter"},[40,"第二章","",0]]})",
       R"(["split",["managed","书.md"],["managed",""],"r2",[[0,"第一章","",0],[40,"第二章","",0]]])",
       {Change::Split{{"managed", "书.md"}, root, "r2", {{0, "第一章", "", 0}, {40, "第二章", "", 0}}}}},
      {R"({"kind":"copyDraft","dir":["managed",""],"name":"草稿","text":"正文"})",
       R"(["copyDraft",["managed",""],"正文","草稿"])", {Change::CopyDraft{root, "正文", "草稿"}}},
      {R"({"kind":"note","root":"managed","index":2,"text":"新","expected":"旧"})",
       R"(["note","managed",2,"新","旧"])", {Change::Note{"managed", 2, "新", "旧"}}},
      {R"({"kind":"note","root":"managed"})", R"(["note","managed",null,null,null])",
       {Change::Note{"managed", std::nullopt, std::nullopt, std::nullopt}}},
      {R"({"kind":"tag","at":["managed","a.md"],"tag":"伏笔","remove":true})",
       R"(["tag",["managed","a.md"],"伏笔",true])", {Change::Tag{{"managed", "a.md"}, "伏笔", true}}},
  };
  // Each form is compared against the same expected value, relying on Change equality.
  for (const auto& [object, array, expected] : cases) {
    SCOPED_TRACE(object);
    EXPECT_EQ(read_op(object), expected);
    EXPECT_EQ(read_op(array), expected);
  }
}

TEST(Change, ReportsTheFirstFailureWithItsExactMessage) {
  // Unknown-variant errors list every kind in this declaration order.
  constexpr std::string_view all_kinds =
      "`welcome`, `newPeer`, `renamePeer`, `newDocument`, `newFolder`, `rename`, `move`, `trash`, `restore`, "
      "`purgeTrash`, `unmount`, `split`, `copyDraft`, `note`, `tag`";
  // For example, in {"kind":"move","to":2,"at":1} the reported value is 1, the one under "at",
  // because "at" sorts before "to". A negative index is an invalid value, while 1.5 or "1" is an
  // invalid type. In array form, too few elements reports how many followed the kind, while too
  // many reports the expected count "in sequence".
  const std::pair<std::string_view, std::string> cases[] = {
      // The shape of op.
      {"null", "invalid type: null, expected internally tagged enum Change"},
      {R"("move")", R"(invalid type: string "move", expected internally tagged enum Change)"},
      {"6", "invalid type: integer `6`, expected internally tagged enum Change"},
      // The kind, before any payload value.
      {R"({"at":1})", "missing field `kind`"},
      {"[]", "missing field `kind`"},
      {R"({"kind":6,"at":1})", "invalid type: integer `6`, expected variant identifier"},
      {R"([null,1])", "invalid type: null, expected variant identifier"},
      {R"({"kind":"Move","at":1})", "unknown variant `Move`, expected one of " + std::string(all_kinds)},
      {R"(["Welcome",true])", "unknown variant `Welcome`, expected one of " + std::string(all_kinds)},
      {R"({"kind":"move "})", "unknown variant `move `, expected one of " + std::string(all_kinds)},
      // Object form: values in byte order of their keys, then absent keys in
      // declaration order.
      {R"({"kind":"move","to":2,"at":1})", "invalid type: integer `1`, expected struct Item"},
      {R"({"kind":"tag","tag":5,"at":["managed","a"]})", "invalid type: integer `5`, expected a string"},
      {R"({"kind":"tag","at":["managed","a"],"tag":"t"})", "missing field `remove`"},
      {R"({"kind":"split"})", "missing field `at`"},
      {R"({"kind":"welcome","en":"true"})", R"(invalid type: string "true", expected a boolean)"},
      {R"({"kind":"purgeTrash","root":"m","keys":"a.md","revision":"r"})",
       R"(invalid type: string "a.md", expected a sequence)"},
      {R"({"kind":"purgeTrash","root":"m","keys":["a",1],"revision":"r"})",
       "invalid type: integer `1`, expected a string"},
      {R"({"kind":"note","root":"m","index":-1})", "invalid value: integer `-1`, expected usize"},
      {R"({"kind":"note","root":"m","index":1.5})", "invalid type: floating point `1.5`, expected usize"},
      {R"({"kind":"note","root":"m","index":"1"})", R"(invalid type: string "1", expected usize)"},
      {R"({"kind":"rename","at":["managed"],"name":"x"})", "invalid length 1, expected struct Item with 2 elements"},
      // Array form: the first element that does not fit, then too few, then
      // too many.
      {R"(["move"])", "invalid length 0, expected struct variant Change::Move with 3 elements"},
      {R"(["move",["managed","a"],["managed",""]])",
       "invalid length 2, expected struct variant Change::Move with 3 elements"},
      {R"(["move",["managed","a"],7])", "invalid type: integer `7`, expected struct Item"},
      {R"(["trash"])", "invalid length 0, expected struct variant Change::Trash with 1 element"},
      {R"(["trash",["managed","a"],"x"])", "invalid length 2, expected 1 element in sequence"},
      {R"(["trash",5,"x"])", "invalid type: integer `5`, expected struct Item"},
      {R"(["split",["managed","a"],["managed",""],"r",[],"x"])", "invalid length 5, expected 4 elements in sequence"},
      {R"(["note","m",null,null])", "invalid length 3, expected struct variant Change::Note with 4 elements"},
      // Records inside a Change use its too-long message too.
      {R"(["trash",["managed","a","b"]])", "invalid length 3, expected 2 elements in sequence"},
      {R"(["split",["managed","a"],["managed",""],"r",[[0,"t","v",0,"chapter"]]])",
       "invalid length 5, expected 4 elements in sequence"},
  };
  for (const auto& [op, message] : cases) {
    SCOPED_TRACE(op);
    // The full expected text is the prefix followed by the per-case message.
    EXPECT_THAT(read_op(op), FailsWith(std::string(prefix) + message));
  }
}

TEST(Change, WithoutOpFailsWithTheMissingArgumentText) {
  // Only a key named "change" is present, so op counts as missing; the message still names op and
  // mutate.
  EXPECT_THAT(change_arg(parsed_value(R"({"change":{"kind":"trash","at":["managed","a"]}})")),
              FailsWith("invalid args `op` for command `mutate`: command mutate missing required key op"));
  // An op that is present but empty fails on the kind tag, not on the missing argument.
  EXPECT_THAT(change_arg(parsed_value(R"({"op":{}})")),
              FailsWith("invalid args `op` for command `mutate`: missing field `kind`"));
}

}  // namespace
}  // namespace penwick::model
