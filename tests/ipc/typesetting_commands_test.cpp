/*
 * Tests the read_typesetting and save_typesetting commands, which keep per-document style bands
 * and a title-line flag in the library manifest. A save names the document's revision and the
 * token of the record it replaces. Its reply is a new token, the digest of the record's compact
 * JSON, which the next save must present. Tests check the order of revision, range and token
 * checks, the bounds on band values and positions in UTF-16 units, and the manifest's exact bytes.
 * Refused saves must leave the manifest unchanged.
 */
#include "ipc/typesetting_commands.hpp"

#include "command_fixture.hpp"
#include "json/reader.hpp"
#include "text/revision.hpp"

namespace penwick::ipc {
namespace {

class TypesettingCommands : public CommandFixture {
 protected:
  // Every test starts with the workspace loaded through the fixture.
  void SetUp() override { load(); }

  // Wraps text in JSON quotes without escaping; the tokens and revisions passed here hold no quote
  // characters.
  static std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

  Reply read(std::string_view rel, std::string_view revision) {
    return run_command_task(app, Command{"read_typesetting", run_read_typesetting},
                            R"({"at":)" + item(rel) + R"(,"revision":)" + quoted(revision) + "}");
  }

  // `token` is JSON: null or a quoted token.
  Reply save(std::string_view rel, std::string_view revision, std::string_view token, std::string_view styles) {
    // `styles` is raw JSON, so malformed or mistyped values can be sent to test argument errors.
    return run_command_task(app, Command{"save_typesetting", run_save_typesetting},
                            R"({"at":)" + item(rel) + R"(,"revision":)" + quoted(revision) + R"(,"token":)" +
                                std::string(token) + R"(,"styles":)" + std::string(styles) + "}");
  }

  // The token the manifest's record of `rel` has now, as JSON (null for none).
  std::string stored_token(std::string_view rel) {
    // An empty revision is enough here, because the reply carries the stored token whatever
    // revision is asked about.
    const Reply reply = read(rel, "");
    EXPECT_EQ(reply.form, Reply::Form::json) << reply.body;
    auto answer = json::parse_json(reply.body);
    // Yields "null" or a quoted token, so the result can be passed straight back as save's `token`
    // argument.
    return json::write_json(*json::find_member(*answer, "token"), json::Style::compact).value();
  }

  // Raw manifest bytes, so before-and-after comparisons catch any rewrite, including one that only
  // changes formatting.
  [[nodiscard]] std::string manifest() const { return testing::read_bytes(library / ".novel" / "manifest.json"); }
};

// A copy of a manuscript takes the title-line flag of the one it copies; a
// save that gives none keeps the flag stored.
TEST_F(TypesettingCommands, GivesTheTitleLineFlagWhenAskedAndKeepsItOtherwise) {
  write("copy.md", "序章\n正文");
  const std::string revision = text::content_revision("序章\n正文");
  // Sent with a titleLine key, unlike the save() helper, which never sends one.
  const Reply flagged = run_command_task(app, Command{"save_typesetting", run_save_typesetting},
                                         R"({"at":)" + item("copy.md") + R"(,"revision":)" + quoted(revision) +
                                             R"(,"token":null,"styles":{},"titleLine":true})");
  ASSERT_EQ(flagged.form, Reply::Form::json) << flagged.body;
  EXPECT_TRUE(read("copy.md", revision).body.ends_with(R"("titleLine":true})")) << read("copy.md", revision).body;
  // flagged.body is the quoted token, so this save replaces the flagged record. Because it sends
  // no titleLine, the stored flag must stay.
  EXPECT_EQ(save("copy.md", revision, flagged.body, R"({"size":[[0,2,22]]})").form, Reply::Form::json);
  EXPECT_TRUE(read("copy.md", revision).body.ends_with(R"("titleLine":true})")) << read("copy.md", revision).body;
}

TEST_F(TypesettingCommands, StoresTheExactRecordAndAnswersTheDigestOfItsCompactForm) {
  // Measured after normalisation: the mark counts nothing and "\r\n" one unit,
  // so the text is 7 units long.
  const std::string bytes = "\xEF\xBB\xBF第一章\r\nabc";
  write("a.md", bytes);
  const std::string revision = text::content_revision(bytes);
  // A band ending at unit 8 runs past the 7 units, so it is refused before anything is stored.
  EXPECT_EQ(save("a.md", revision, "null", R"({"size":[{"from":0,"to":8,"value":22}]})"),
            error_reply("INVALID_TYPE_RANGE"));

  // Bands may be given as [from,to,value] triples. They come back as objects with decimal values,
  // in the order size, gap, align, whatever order they were sent in.
  const Reply saved = save("a.md", revision, "null",
                           R"({"align":[[0,3,1]],"size":[{"from":0,"to":7,"value":22}],"gap":[]})");
  const std::string compact = R"({"revision":")" + revision +
                              R"(","styles":{"size":[{"from":0,"to":7,"value":22.0}],"gap":[],)"
                              R"("align":[{"from":0,"to":3,"value":1.0}]}})";
  const std::string token = text::content_revision(compact);
  EXPECT_EQ(saved, json_reply(quoted(token)));

  // The manifest keeps the same record, keyed by rel under "typography" and indented two spaces
  // per level.
  const std::string pretty = "  \"typography\": {\n"
                             "    \"a.md\": {\n"
                             "      \"revision\": \"" + revision + "\",\n"
                             "      \"styles\": {\n"
                             "        \"size\": [\n"
                             "          {\n"
                             "            \"from\": 0,\n"
                             "            \"to\": 7,\n"
                             "            \"value\": 22.0\n"
                             "          }\n"
                             "        ],\n"
                             "        \"gap\": [],\n"
                             "        \"align\": [\n"
                             "          {\n"
                             "            \"from\": 0,\n"
                             "            \"to\": 3,\n"
                             "            \"value\": 1.0\n"
                             "          }\n"
                             "        ]\n"
                             "      }\n"
                             "    }\n"
                             "  },\n";
  EXPECT_TRUE(manifest().contains(pretty)) << manifest();

  EXPECT_EQ(read("a.md", revision),
            json_reply(R"({"styles":{"size":[{"from":0,"to":7,"value":22.0}],"gap":[],)"
                       R"("align":[{"from":0,"to":3,"value":1.0}]},"token":")" + token + R"(","titleLine":false})"));
}

TEST_F(TypesettingCommands, ChecksTheRevisionThenTheRangesThenTheToken) {
  write("a.md", "abcdef");
  const std::string revision = text::content_revision("abcdef");
  // Stores a first record so that a token exists for the wrong token to differ from.
  ASSERT_EQ(save("a.md", revision, "null", R"({"size":[[0,2,20]]})").form, Reply::Form::json);
  const std::string before = manifest();

  const std::string valid = R"({"size":[[0,6,20]]})";
  const std::string invalid = R"({"size":[[0,9,20]]})";
  // A token of the right shape that is not the stored one.
  const std::string wrong_token = quoted(std::string(64, '0'));
  struct Case {
    std::string revision;
    std::string styles;
    Reply expected;
  };
  // Every case sends the wrong token. A stale revision wins over bad ranges, bad ranges win over
  // the token, and only a valid request reaches TYPE_CONFLICT.
  const Case cases[] = {
      {text::content_revision("older"), invalid, error_reply("CONFLICT")},
      {revision, invalid, error_reply("INVALID_TYPE_RANGE")},
      {revision, valid, error_reply("TYPE_CONFLICT")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.body);
    EXPECT_EQ(save("a.md", c.revision, wrong_token, c.styles), c.expected);
    EXPECT_EQ(manifest(), before);
  }
}

TEST_F(TypesettingCommands, RefusesBandsOutsideTheirBoundsOrTheTextAndStoresNothing) {
  // The emoji takes 4 bytes but 2 UTF-16 units. The text is therefore 2 + 2 + 8 = 12 units, with
  // unit 3 inside the pair.
  write("a.md", "ab\xF0\x9F\x98\x80" "cdefghij");  // a surrogate pair at units 2 and 3; 12 units
  const std::string revision = text::content_revision(testing::read_bytes(library / "a.md"));
  struct Case {
    const char* styles;
    bool stored;
  };
  // Sizes from 14 to 34 pass, and 13.99 and 34.5 fail. Align must be a whole number. Bands must be
  // non-empty, ascending and non-overlapping, though touching bands are allowed.
  const Case cases[] = {
      {R"({"size":[[0,4,14]]})", true},
      {R"({"size":[[0,4,34]]})", true},
      {R"({"size":[[0,4,13.99]]})", false},
      {R"({"size":[[0,4,34.5]]})", false},
      {R"({"leading":[[0,4,1.3]],"indent":[[0,4,3]]})", true},
      {R"({"gap":[[0,4,32.5]]})", false},
      {R"({"indent":[[0,4,-0.5]]})", false},
      {R"({"align":[[0,4,3]]})", true},
      {R"({"align":[[0,4,1.5]]})", false},
      {R"({"size":[[0,5,20],[5,12,22]]})", true},   // touching
      {R"({"size":[[0,6,20],[5,12,22]]})", false},  // overlapping
      {R"({"size":[[5,12,22],[0,5,20]]})", false},  // out of order
      {R"({"size":[[6,5,20]]})", false},            // backwards
      {R"({"size":[[4,4,20]]})", false},            // empty
      {R"({"size":[[4,13,20]]})", false},           // past the text
      {R"({"size":[[3,6,20]]})", false},            // inside the surrogate pair
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.styles);
    const std::string before = manifest();
    // Accepted cases replace the record, so the current token is fetched each round. A stale token
    // would give TYPE_CONFLICT instead of the range error under test.
    const Reply reply = save("a.md", revision, stored_token("a.md"), c.styles);
    if (c.stored) {
      EXPECT_EQ(reply.form, Reply::Form::json) << reply.body;
    } else {
      EXPECT_EQ(reply, error_reply("INVALID_TYPE_RANGE"));
      EXPECT_EQ(manifest(), before);
    }
  }
}

TEST_F(TypesettingCommands, AReadOnlyDocumentIsRefusedAlthoughOnlyTheManifestWouldChange) {
  write("a.md", "abc");
  // Only read permission is left, so the document itself cannot be written.
  fs::permissions(library / "a.md", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = manifest();
  EXPECT_EQ(save("a.md", text::content_revision("abc"), "null", R"({"size":[[0,3,20]]})"), error_reply("READ_ONLY"));
  EXPECT_EQ(manifest(), before);
}

TEST_F(TypesettingCommands, AStaleRecordGivesNoRangesButItsTokenLetsTheNextSaveReplaceIt) {
  write("a.md", "first");
  const std::string first = text::content_revision("first");
  // With no record, the read answers empty styles and a null token.
  EXPECT_EQ(read("a.md", first), json_reply(R"({"styles":{},"token":null,"titleLine":false})"));
  const Reply saved = save("a.md", first, "null", R"({"size":[[0,5,20]]})");
  ASSERT_EQ(saved.form, Reply::Form::json);

  write("a.md", "second text");
  const std::string second = text::content_revision("second text");
  // The record was saved for the old text, so its bands are withheld, but its token is still
  // answered.
  EXPECT_EQ(read("a.md", second), json_reply(R"({"styles":{},"token":)" + saved.body + R"(,"titleLine":false})"));
  // A null token claims that no record exists, which is false here.
  EXPECT_EQ(save("a.md", second, "null", "{}"), error_reply("TYPE_CONFLICT"));
  // Empty styles with the right token remove the record, so the reply is null and the token
  // afterwards is null.
  EXPECT_EQ(save("a.md", second, saved.body, "{}"), json_reply("null"));
  EXPECT_EQ(read("a.md", second), json_reply(R"({"styles":{},"token":null,"titleLine":false})"));
}

TEST_F(TypesettingCommands, ANewDocumentKeepsItsTitleLineThroughSaves) {
  // Creates an empty Untitled.md in the library root with a record whose title-line flag is set.
  ASSERT_EQ(call("mutate", R"({"op":{"kind":"newDocument","dir":)" + item("") + R"(,"en":true}})").form,
            Reply::Form::json);
  const std::string empty = text::content_revision("");
  const std::string token = text::content_revision(R"({"revision":")" + empty + R"(","styles":{},"titleLine":true})");
  EXPECT_EQ(read("Untitled.md", empty), json_reply(R"({"styles":{},"token":")" + token + R"(","titleLine":true})"));

  // Empty styles keep a record that carries the title line.
  EXPECT_EQ(save("Untitled.md", empty, quoted(token), "{}"), json_reply(quoted(token)));
  EXPECT_EQ(read("Untitled.md", empty), json_reply(R"({"styles":{},"token":")" + token + R"(","titleLine":true})"));
}

TEST_F(TypesettingCommands, BadArgumentsNameTheirKeyAndTheCommand) {
  write("a.md", "abc");
  const std::string revision = text::content_revision("abc");
  const std::string prefix = "invalid args `styles` for command `save_typesetting`: ";
  // Covered here: a non-object, null, an unknown style key, a band with two numbers, and a
  // negative start. Each is reported against the `styles` key.
  for (const char* styles : {"[]", "null", R"({"color":[]})", R"({"size":[[0,5]]})", R"({"size":[[-1,5,20]]})"}) {
    SCOPED_TRACE(styles);
    const Reply reply = save("a.md", revision, "null", styles);
    EXPECT_EQ(reply.form, Reply::Form::error);
    EXPECT_TRUE(reply.body.starts_with(prefix)) << reply.body;
  }
  // An absent token is none, like null.
  EXPECT_EQ(run_command_task(app, Command{"save_typesetting", run_save_typesetting},
                             R"({"at":)" + item("a.md") + R"(,"revision":)" + quoted(revision) + R"(,"styles":{}})"),
            json_reply("null"));
}

}  // namespace
}  // namespace penwick::ipc
