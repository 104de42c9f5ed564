/*
 * Tests the Word preview commands prepare_word, word_pages and release_word, which share a single
 * preview slot. Preparing under a token lays out a document at its revision and claims the slot,
 * cancelling whatever token held it. Page requests and releases for a token that no longer holds
 * the slot answer PREVIEW_CANCELLED. Tests cover the layout of lines and runs, how stored style
 * bands and the title-line flag apply, the order of cancellation, synchronous release, and
 * concurrent use.
 */
#include <thread>

#include "command_fixture.hpp"
#include "json/reader.hpp"
#include "text/revision.hpp"

namespace penwick::ipc {
namespace {

class WordPreview : public CommandFixture {
 protected:
  void SetUp() override { load(); }

  // The style object is always empty; only document, revision and token vary.
  static std::string prepare_payload(std::string_view rel, std::string_view revision, std::string_view token) {
    return R"({"at":)" + item(rel) + R"(,"revision":")" + std::string(revision) + R"(","style":{},"token":")" +
           std::string(token) + R"("})";
  }

  Reply prepare(std::string_view rel, std::string_view revision, std::string_view token) {
    return call("prepare_word", prepare_payload(rel, revision, token));
  }

  // By default this asks for up to 16 pages starting at page 0.
  Reply pages(std::string_view token, std::uint64_t first = 0, std::uint64_t count = 16) {
    return call("word_pages", R"({"token":")" + std::string(token) + R"(","first":)" + std::to_string(first) +
                                  R"(,"count":)" + std::to_string(count) + "}");
  }

  // The lines of every served page, in order.
  std::vector<json::Value> served_lines(std::string_view token) {
    const Reply reply = pages(token);
    EXPECT_EQ(reply.form, Reply::Form::json) << reply.body;
    std::vector<json::Value> lines;
    const json::Value served = json::parse_json(reply.body).value();
    for (const json::Value& page : served.items()) {
      for (const json::Value& line : page.items()) lines.push_back(line);
    }
    return lines;
  }

  // A manifest whose one record, for "a.md", was saved for `revision`.
  void store_record(std::string_view revision, std::string_view styles) {
    // Overwrites the whole manifest with one record for "a.md" that has the title-line flag set.
    write(".novel/manifest.json", R"({"version":1,"order":{},"trash":{},"typography":{"a.md":{"revision":")" +
                                      std::string(revision) + R"(","styles":)" + std::string(styles) +
                                      R"(,"titleLine":true}},"notes":[],"tags":{}})");
  }
};

// Cancelled and superseded preparations, and page requests for a token that no longer holds the
// slot, all answer this reply.
const Reply cancelled = error_reply("PREVIEW_CANCELLED");

std::string member_text(const json::Value& object, std::string_view key) {
  return json::write_json(*json::find_member(object, key), json::Style::compact).value();
}

TEST_F(WordPreview, PreparesTheDocumentAndServesItsPages) {
  const std::string bytes = "# 第一章\r\n正文 **重点**\r\n";
  write("a.md", bytes);
  const Reply prepared = prepare("a.md", text::content_revision(bytes), "t");
  ASSERT_EQ(prepared.form, Reply::Form::json) << prepared.body;
  const json::Value answer = json::parse_json(prepared.body).value();
  EXPECT_EQ(member_text(answer, "starts"), "[0]");
  EXPECT_TRUE(member_text(answer, "geometry").starts_with(R"({"width":793.7333333333333,"height":1122.5333333333333,)"));

  const auto lines = served_lines("t");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(member_text(lines[0], "text"), R"("第一章")");
  EXPECT_EQ(member_text(lines[0], "level"), "1");
  EXPECT_EQ(member_text(lines[1], "text"), R"("正文 重点")");
  // "# 第一章" takes 5 units and "\r\n" counts as one, so the second line starts at source unit 6.
  EXPECT_EQ(member_text(lines[1], "from"), "6");  // line ends count one unit each
  // "正文 " covers units 0 to 3. The "**" marks are dropped, so 重点 starts at source 6 + 3 + 2 = 11.
  EXPECT_EQ(member_text(lines[1], "runs"),
            R"([{"start":0,"end":3,"source":6,"bold":false,"italic":false},)"
            R"({"start":3,"end":5,"source":11,"bold":true,"italic":false}])");
}

TEST_F(WordPreview, StoredBandsApplyOnlyToTheirOwnValidRevisionWhileTheTitleFlagAlwaysDoes) {
  const std::string bytes = "标题\n正文";
  write("a.md", bytes);
  const std::string revision = text::content_revision(bytes);
  struct Case {
    std::string_view name;
    std::string record_revision;
    std::string_view styles;
    std::string_view title_runs;
  };
  // The text is 5 units long. A band for the current revision splits the title line's runs at unit
  // 1. A stale revision or a band past the text leaves the runs empty, while the title line stays
  // level 7 in all three cases.
  const Case cases[] = {
      {"current", revision, R"({"size":[{"from":0,"to":1,"value":30}]})",
       R"([{"start":0,"end":1,"source":0,"bold":false,"italic":false,"size":30.0},)"
       R"({"start":1,"end":2,"source":1,"bold":false,"italic":false}])"},
      {"stale", text::content_revision("标题"), R"({"size":[{"from":0,"to":1,"value":30}]})", "[]"},
      {"past the text", revision, R"({"size":[{"from":0,"to":9,"value":30}]})", "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rewrites the manifest before preparing again under the same token.
    store_record(c.record_revision, c.styles);
    ASSERT_EQ(prepare("a.md", revision, "t").form, Reply::Form::json);
    const auto lines = served_lines("t");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(member_text(lines[0], "level"), "7");
    EXPECT_EQ(member_text(lines[0], "runs"), c.title_runs);
  }
}

TEST_F(WordPreview, ALaterPreparationCancelsTheEarlierOne) {
  write("a.md", "a");
  const std::string revision = text::content_revision("a");
  std::promise<Reply> first;
  std::promise<Reply> second;
  {
    // Both bodies wait for the workspace, so both claims come before either layout.
    auto held = writer.loaded_workspace.lock();
    ASSERT_TRUE(held.has_value());
    dispatch_command(app, "prepare_word", prepare_payload("a.md", revision, "A"),
                     [&](Reply reply) { first.set_value(std::move(reply)); });
    dispatch_command(app, "prepare_word", prepare_payload("a.md", revision, "B"),
                     [&](Reply reply) { second.set_value(std::move(reply)); });
  }
  EXPECT_EQ(first.get_future().get(), cancelled);
  EXPECT_EQ(second.get_future().get().form, Reply::Form::json);
  EXPECT_EQ(pages("A"), cancelled);
  // The document "a" lays out as a single line.
  EXPECT_EQ(served_lines("B").size(), 1u);
}

TEST_F(WordPreview, AFailedPreparationStaysPreparing) {
  write("a.md", "a");
  // The revision does not match the text, so the preparation fails after claiming the slot.
  EXPECT_EQ(prepare("a.md", text::content_revision("b"), "t"), error_reply("CONFLICT"));
  EXPECT_EQ(pages("t"), cancelled);
  // The slot still holds token "t" but no layout, so page requests for "t" keep answering
  // cancelled.
  auto slot = preview.slot.lock();
  ASSERT_TRUE(slot.has_value() && (*slot)->has_value());
  EXPECT_EQ((**slot)->token, "t");
  EXPECT_FALSE((**slot)->layout.has_value());
}

TEST_F(WordPreview, ReleaseIsAnsweredWithinTheDispatchersCall) {
  write("a.md", "a");
  ASSERT_EQ(prepare("a.md", text::content_revision("a"), "t").form, Reply::Form::json);
  struct Case {
    std::string payload;
    Reply reply;
  };
  // An unknown token, a repeated release and a normal release all answer null; only a missing
  // token is an argument error.
  const Case cases[] = {
      {R"({"token":"other"})", json_reply("null")},
      {"{}", error_reply("invalid args `token` for command `release_word`: command release_word missing required key token")},
      {R"({"token":"t"})", json_reply("null")},
      {R"({"token":"t"})", json_reply("null")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    std::optional<Reply> answered;
    std::thread::id answering_thread;
    dispatch_command(app, "release_word", c.payload, [&](Reply reply) {
      answered = std::move(reply);
      answering_thread = std::this_thread::get_id();
    });
    EXPECT_EQ(answered, c.reply);
    // Release must answer on the calling thread, before dispatch_command returns.
    EXPECT_EQ(answering_thread, std::this_thread::get_id());
  }
  EXPECT_EQ(pages("t"), cancelled);
}

// Preparations, page requests and releases from many threads: every answer is
// a page list or the cancellation, and a final preparation still succeeds.
TEST_F(WordPreview, ConcurrentCallsKeepOneConsistentEntry) {
  std::string bytes;
  for (int i = 0; i < 400; ++i) bytes += "第" + std::to_string(i) + "段，一些正文。\n";
  write("a.md", bytes);
  const std::string revision = text::content_revision(bytes);
  std::vector<std::jthread> threads;
  // 6 threads each make 30 calls, cycling through tokens "0" to "2" and through prepare, page
  // request and release. Every answer must be a page list or the cancellation.
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 30; ++i) {
        const std::string token = std::to_string((t + i) % 3);
        const Reply reply = i % 3 == 0   ? prepare("a.md", revision, token)
                            : i % 3 == 1 ? pages(token, 0, 2)
                                         : call("release_word", R"({"token":")" + token + R"("})");
        EXPECT_TRUE(reply.form == Reply::Form::json || reply == cancelled) << reply.body;
      }
    });
  }
  // Destroying the jthreads joins them, so every call has finished before the final preparation.
  threads.clear();
  ASSERT_EQ(prepare("a.md", revision, "last").form, Reply::Form::json);
  EXPECT_EQ(served_lines("last").size() > 0, true);
}

}  // namespace
}  // namespace penwick::ipc
