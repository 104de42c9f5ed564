/*
 * Tests the stored typography record: how a saved record answers a request for one revision, and
 * how store_styles replaces or removes it in a root's manifest under a compare-and-set token. The
 * StoreStyles fixture seeds a manifest that holds one record for "a.md" through save_manifest.
 * Each test then calls store_styles and reads the result back, either through load_stored or as
 * the raw manifest bytes. A write must present the token of the record currently kept, or no token
 * when none is kept. A wrong token fails with type_conflict and leaves the file byte-for-byte
 * unchanged.
 */
#include "typography/stored.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "outline_store/manifest_store.hpp"
#include "support/test_support.hpp"
#include "typography/styles.hpp"

namespace penwick::typography {
namespace {

namespace fs = std::filesystem;
using model::StyleKind;
using model::Styles;
using testing::FailsWith;
using testing::read_bytes;

// A single size band over [0, 3) with value 20, shared by the tests as a non-empty style map.
const Styles some_styles{{StyleKind::size, {{0, 3, 20}}}};

TEST(TypesettingAnswer, GivesRangesOnlyForTheRevisionTheyWereSavedFor) {
  const model::Stored record{"A", some_styles, true};
  // With no record there are no ranges and no token, and the title-line flag is off.
  EXPECT_EQ(typesetting_answer(std::nullopt, "A"), (model::Typesetting{{}, std::nullopt, false}));
  EXPECT_EQ(typesetting_answer(record, "A"), (model::Typesetting{some_styles, model::typesetting_token(record), true}));
  // A revision other than the saved one drops the ranges, but the answer still carries the
  // record's token and flag.
  EXPECT_EQ(typesetting_answer(record, "B"), (model::Typesetting{{}, model::typesetting_token(record), true}));
}

// A root "lib" whose manifest may hold one record under "a.md".
class StoreStyles : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  // The manifest ends up under root.root, at ".novel/manifest.json", as manifest_bytes reads it.
  outline_store::RootContext root{folder / "lib", folder / ".penwick"};

  void SetUp() override { fs::create_directories(root.root); }

  // Saves a fresh manifest whose typography map holds only this record, passing no expected token;
  // a failed save records a fatal failure and returns from this helper.
  void keep(const model::Stored& record) {
    model::Manifest manifest;
    manifest.typography.emplace("a.md", record);
    ASSERT_THAT(outline_store::save_manifest(root, manifest, std::nullopt, outline_store::RecordChange::adds),
                testing::Succeeds());
  }

  // A load failure is reported as a test failure and then read as no record, because value_or
  // falls back to nullopt.
  [[nodiscard]] std::optional<model::Stored> stored() {
    auto record = load_stored(root, "a.md");
    EXPECT_THAT(record, testing::Succeeds());
    return record.value_or(std::nullopt);
  }

  // Raw bytes, so a test can prove that a refused write left the manifest exactly as it was.
  [[nodiscard]] std::string manifest_bytes() const { return read_bytes(root.root / ".novel" / "manifest.json"); }
};

TEST_F(StoreStyles, ATokenThatIsNotTheStoredRecordsWritesNothing) {
  const model::Stored record{"A", some_styles, false};
  // Three tokens that do not match the kept record: none at all, an arbitrary string, and the
  // token of a record saved for another revision.
  const std::optional<std::string> wrong[] = {
      std::nullopt,
      std::string("0"),
      model::typesetting_token(model::Stored{"B", some_styles}),
  };
  keep(record);
  const std::string before = manifest_bytes();
  for (const auto& token : wrong) {
    // The record has no title line, so empty styles would remove it if accepted; a wrongly passing
    // call would therefore visibly change the bytes.
    EXPECT_THAT(store_styles(root, "a.md", "B", token, {}), FailsWith(type_conflict));
    EXPECT_EQ(manifest_bytes(), before);
  }
}

TEST_F(StoreStyles, WithoutARecordOnlyNoTokenPasses) {
  // A token given when no record exists is refused before anything is written, so not even the
  // manifest file appears.
  EXPECT_THAT(store_styles(root, "a.md", "A", std::string(64, '0'), some_styles), FailsWith(type_conflict));
  EXPECT_FALSE(fs::exists(root.root / ".novel" / "manifest.json"));

  auto token = store_styles(root, "a.md", "A", std::nullopt, {});
  ASSERT_THAT(token, testing::Succeeds());
  EXPECT_EQ(*token, std::nullopt);
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_TRUE(fs::exists(root.root / ".novel" / "manifest.json"));  // saved even with nothing to keep
}

TEST_F(StoreStyles, ReplacesTheRecordKeepingItsTitleLine) {
  const model::Stored record{"A", some_styles, true};
  keep(record);
  const Styles next{{StyleKind::gap, {{1, 2, 8}}}};
  // The kept record's token authorises the replacement; no flag is given, so the stored title line
  // (true) carries over to revision "B".
  auto token = store_styles(root, "a.md", "B", model::typesetting_token(record), next);
  ASSERT_THAT(token, testing::Succeeds());
  const model::Stored expected{"B", next, true};
  EXPECT_EQ(stored(), expected);
  // The returned token is the new record's token, ready for the next store.
  EXPECT_EQ(*token, model::typesetting_token(expected));
}

// A flag given replaces the stored one: a copy of a manuscript takes the flag of the one it copies.
TEST_F(StoreStyles, EmptyStylesRemoveTheRecordUnlessItCarriesATitleLine) {
  struct Case {
    bool title_line;
    Styles styles;
    std::optional<bool> given;
    bool kept;
    bool kept_title_line;
  };
  // Reading the rows: a stored title line keeps an otherwise empty record; a given true keeps an
  // empty record that had no title line; a given false overrides a stored true, so empty styles
  // then remove the record, while non-empty styles keep it with the flag off.
  const Case cases[] = {
      {false, {}, std::nullopt, false, false},
      {true, {}, std::nullopt, true, true},
      {false, {{StyleKind::size, {}}}, std::nullopt, true, false},  // a kind with an empty list still counts
      {false, {}, true, true, true},
      {true, {}, false, false, false},
      {true, some_styles, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.styles.size()) + (c.title_line ? " kinds, title line" : " kinds") +
                 (c.given ? (*c.given ? ", given on" : ", given off") : ""));
    const model::Stored record{"A", some_styles, c.title_line};
    // Each case seeds its manifest from nothing, because the seeding save passes no token.
    fs::remove(root.root / ".novel" / "manifest.json");
    keep(record);
    auto token = store_styles(root, "a.md", "B", model::typesetting_token(record), c.styles, c.given);
    ASSERT_THAT(token, testing::Succeeds());
    if (c.kept) {
      const model::Stored expected{"B", c.styles, c.kept_title_line};
      EXPECT_EQ(stored(), expected);
      EXPECT_EQ(*token, model::typesetting_token(expected));
    } else {
      EXPECT_EQ(stored(), std::nullopt);
      EXPECT_EQ(*token, std::nullopt);
    }
  }
}

TEST_F(StoreStyles, AnUnreadableManifestIsAnsweredAndLeftAsItIs) {
  fs::create_directories(root.root / ".novel");
  // Malformed JSON is written straight to the file so that the load inside store_styles fails.
  testing::write_bytes(root.root / ".novel" / "manifest.json", "{not json");
  EXPECT_THAT(store_styles(root, "a.md", "A", std::nullopt, some_styles),
              FailsWith(outline_store::manifest_invalid));
  // The broken file is not overwritten, even though the call carried styles to keep.
  EXPECT_EQ(manifest_bytes(), "{not json");
}

}  // namespace
}  // namespace penwick::typography
