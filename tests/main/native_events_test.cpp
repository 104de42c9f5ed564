/*
 * Checks the JSON payloads sent to the page for menu and drop events, and that each stored drop
 * replaces the list of dropped paths behind the writer's lock.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "main/native_events.hpp"

namespace penwick::main {
namespace {

// The two results passed in are failures the tests never read; only the dropped list is used.
ipc::Writer new_writer() { return ipc::Writer({std::unexpected("unused"), std::unexpected("unused")}); }

TEST(NativeEvents, Payloads) {
  EXPECT_EQ(menu_event_payload("settings"), "\"settings\"");
  // Coordinates always carry a decimal part. NaN and infinity become JSON null.
  EXPECT_EQ(drop_event_payload(300, 150), "[300.0,150.0]");
  EXPECT_EQ(drop_event_payload(12.5, -3), "[12.5,-3.0]");
  EXPECT_EQ(drop_event_payload(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()),
            "[null,null]");
}

TEST(NativeEvents, ADropReplacesTheListUnlessItsLockIsPoisoned) {
  auto writer = new_writer();
  store_dropped_paths(writer, {"/a.md", "/b.txt"});
  store_dropped_paths(writer, {"/c.docx"});
  // The second drop replaces the first; the lists are not joined.
  EXPECT_EQ(**writer.dropped.lock(), std::vector<std::filesystem::path>{"/c.docx"});

  // Throwing while the guard is held leaves the lock poisoned once the guard is destroyed during
  // unwinding.
  try {
    auto guard = writer.dropped.lock();
    throw std::runtime_error("a task failed while holding the list");
  } catch (const std::runtime_error&) {
  }
  store_dropped_paths(writer, {"/d.md"});  // neither throws nor heals the lock
  // After poisoning, lock() returns an error instead of the list.
  EXPECT_EQ(writer.dropped.lock().error(), "poisoned lock: another task failed inside");
}

}  // namespace
}  // namespace penwick::main
