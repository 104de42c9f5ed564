/*
 * Tests the frame that every command passes through. It covers how arguments are decoded and how
 * their errors are worded, and the form each reply takes. It covers what a crash inside a task
 * answers and which locks the crash poisons. It also checks that a body holding a pool thread
 * leaves other commands answering. Commands run either through the fixture's call or through
 * run_command_task, with a Command built here from a plain body or a start function.
 */
#include <stdexcept>
#include <thread>

#include "command_fixture.hpp"
#include "ipc/commands.hpp"
#include "text/revision.hpp"

namespace penwick::ipc {
namespace {

using Frame = CommandFixture;

Reply error(std::string text) { return error_reply(std::move(text)); }

TEST_F(Frame, ArgumentsAreDecodedInOrderWithExactErrors) {
  load();
  write("a.md", "x");
  struct Case {
    std::string_view name;
    std::string_view command;
    std::string payload;
    std::string expected;
  };
  // Keys are decoded in the command's own order, and only the first failure is answered. An
  // unknown command is refused before its arguments are decoded.
  const Case cases[] = {
      {"missing key", "save_document", R"({"revision":"r","edits":[]})",
       "invalid args `at` for command `save_document`: command save_document missing required key at"},
      {"null record", "read_document", R"({"at":null})",
       "invalid args `at` for command `read_document`: invalid type: null, expected struct Item"},
      {"null string", "save_document", R"({"at":{"root":"managed","rel":"a.md"},"revision":null,"edits":[]})",
       "invalid args `revision` for command `save_document`: invalid type: null, expected a string"},
      {"negative integer", "trash_preview", R"({"root":"managed","key":"k","offset":-1})",
       "invalid args `offset` for command `trash_preview`: invalid value: integer `-1`, expected usize"},
      {"fractional integer", "trash_preview", R"({"root":"managed","key":"k","offset":1.5})",
       "invalid args `offset` for command `trash_preview`: invalid type: floating point `1.5`, expected usize"},
      {"only the first of two bad arguments", "save_document", R"({"at":1,"revision":2})",
       "invalid args `at` for command `save_document`: invalid type: integer `1`, expected struct Item"},
      {"unknown command", "nope", "{}", "Command nope not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(call(c.command, c.payload), error(c.expected));
  }
}

TEST_F(Frame, ExtraKeysAreIgnoredAndRepliesTakeTheirForm) {
  load();
  write("a.md", "abc");
  // Unknown keys, inside an item or at the top level, are ignored.
  const Reply read = call("read_document", R"({"at":{"root":"managed","rel":"a.md","extra":1},"more":true})");
  // A read answers bytes: the revision followed directly by the text.
  EXPECT_EQ(read, bytes_reply(text::content_revision("abc") + "abc"));
  // A trash key starting with "." is refused as an invalid entry.
  EXPECT_EQ(call("trash_preview", R"({"root":"managed","key":".x","offset":0})"), error("INVALID_TRASH_ENTRY"));
}

// A command that fails while it holds the workspace lock.
Reply crash_inside_workspace(App& app, const json::Value&) {
  (void)with_workspace(app.writer, [](library::Workspace&) -> std::expected<int, std::string> {
    // The throw happens while with_workspace holds the workspace lock, so that lock is left
    // poisoned.
    throw std::runtime_error("disk on fire");
  });
  return json_reply("null");
}

TEST_F(Frame, ACrashPoisonsTheLocksItHeldAndOnlyThose) {
  load();
  write("a.md", "abc");
  // The command is wrapped in a task, and the crash answers the task's failure text.
  const Reply crashed = run_command_task(app, Command{"crash", crash_inside_workspace}, "{}");
  EXPECT_EQ(crashed.form, Reply::Form::error);
  EXPECT_TRUE(crashed.body.starts_with("task ")) << crashed.body;
  // The text ends with " failed: " and the exception's message.
  EXPECT_TRUE(crashed.body.ends_with(" failed: disk on fire")) << crashed.body;

  const Reply poisoned = error("poisoned lock: another task failed inside");
  // Every later command that takes the workspace lock answers the poisoned-lock error.
  EXPECT_EQ(call("workspace"), poisoned);
  EXPECT_EQ(call("read_document", R"({"at":{"root":"managed","rel":"a.md"}})"), poisoned);
  EXPECT_EQ(call("mutate", R"({"op":{"kind":"trash","at":{"root":"managed","rel":"a.md"}}})"), poisoned);
  // The ring has its own lock, which the crash never held.
  auto ring = writer.recent.lock();
  // The ring's lock can still be taken.
  EXPECT_TRUE(ring.has_value());
}

// Started commands: one that fails in its first stage, and one whose rest
// fails on the pool.
Started crash_while_starting(App&, const json::Value&) { throw std::runtime_error("no start"); }
// The start returns normally with a PoolTask; the throw comes only when the pool runs it.
Started crash_on_the_pool(App&, const json::Value&) {
  return PoolTask([]() -> Reply { throw std::runtime_error("no finish"); });
}

TEST_F(Frame, AStartedCommandThatFailsAnswersTheCrashText) {
  struct Case {
    CommandStart start;
    std::string_view message;
  };
  const Case cases[] = {{crash_while_starting, " failed: no start"}, {crash_on_the_pool, " failed: no finish"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Reply reply = run_command_task(app, Command{"crash", c.start}, "{}");
    EXPECT_EQ(reply.form, Reply::Form::error);
    // Both stages answer with the same framing and the message of whichever throw happened.
    EXPECT_TRUE(reply.body.starts_with("task ") && reply.body.ends_with(c.message)) << reply.body;
  }
}

TEST_F(Frame, ABodyHoldingItsThreadNeverBlocksOtherCommands) {
  load();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> started;
  // This task occupies one pool thread until release is set.
  pool.submit([&started, released] {
    started.set_value();
    released.wait();  // like a dialog left open
  });
  // The test waits until the task is running, so the calls below overlap it.
  started.get_future().wait();
  // workspace keeps answering while that thread is held.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(call("workspace").form, Reply::Form::json);
  // Releasing lets the held task finish.
  release.set_value();
}

}  // namespace
}  // namespace penwick::ipc
