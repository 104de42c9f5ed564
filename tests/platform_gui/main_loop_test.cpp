// The main loop's end: work that another thread queues once the loop has
// ended (a command's answer, holding the page's request) never runs, and is
// let go on the main thread, where the web view's objects must be let go.
#include "platform/gui/main_loop.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace penwick::platform::gui {
namespace {

// Notes the thread it is destroyed on.
struct Witness {
  std::thread::id* destroyed_on;
  ~Witness() { *destroyed_on = std::this_thread::get_id(); }
};

TEST(MainLoop, WorkQueuedOnceTheLoopEndedIsLetGoOnTheMainThreadWithoutRunning) {
  run_on_main([] { quit_main_loop(7); });
  EXPECT_EQ(run_main_loop(), 7);

  std::thread::id destroyed_on;
  bool ran = false;
  std::thread([&] {
    auto witness = std::make_shared<Witness>(&destroyed_on);
    run_on_main([witness, &ran] { ran = true; });
  }).join();
  drain_main_queue();
  EXPECT_FALSE(ran);
  EXPECT_EQ(destroyed_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace penwick::platform::gui
