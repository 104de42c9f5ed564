#include "platform/guarded.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.hpp"

namespace penwick::platform {
namespace {

using testing::FailsWith;

constexpr std::string_view poisoned = "poisoned lock: another task failed inside";

// A task that fails while it holds the lock, caught at its boundary as a
// command's task would be.
void fail_inside(Guarded<std::vector<int>>& guarded) {
  try {
    auto guard = guarded.lock();
    ASSERT_TRUE(guard.has_value());
    (*guard)->push_back(1);
    throw std::runtime_error("task failed");
  } catch (const std::runtime_error&) {
  }
}

TEST(Guarded, GivesTheValueToOneHolderAtATime) {
  Guarded<std::vector<int>> guarded({7});
  {
    auto guard = guarded.lock();
    ASSERT_TRUE(guard.has_value());
    (*guard)->push_back(8);
    EXPECT_EQ((**guard)[0], 7);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&guarded] {
      for (int i = 0; i < 1000; ++i) (*guarded.lock())->push_back(i);
    });
  }
  for (auto& thread : threads) thread.join();
  auto guard = guarded.lock();
  ASSERT_TRUE(guard.has_value());
  EXPECT_EQ((*guard)->size(), 4002u);
}

TEST(Guarded, AHolderThatFailsPoisonsItForEveryLaterUser) {
  Guarded<std::vector<int>> guarded;
  fail_inside(guarded);
  EXPECT_THAT(guarded.lock(), FailsWith(poisoned));
  // The failed attempt released the lock: another thread gets the same answer
  // instead of waiting forever.
  std::string from_thread;
  std::thread([&] {
    const auto guard = guarded.lock();
    from_thread = guard ? "locked" : guard.error();
  }).join();
  EXPECT_EQ(from_thread, poisoned);
  EXPECT_THAT(guarded.lock(), FailsWith(poisoned));
}

TEST(Guarded, AFailureInAnotherThreadPoisonsItHere) {
  Guarded<std::vector<int>> guarded;
  std::thread([&guarded] { fail_inside(guarded); }).join();
  EXPECT_THAT(guarded.lock(), FailsWith(poisoned));
}

TEST(Guarded, AGuardReleasedNormallyNeverPoisons) {
  Guarded<int> guarded(0);
  // An exception caught before the guard goes is no failure of the holder.
  {
    auto guard = guarded.lock();
    ASSERT_TRUE(guard.has_value());
    try {
      throw std::runtime_error("handled");
    } catch (const std::runtime_error&) {
      ++**guard;
    }
  }
  // A clean-up that takes and releases the lock while another failure unwinds
  // past it completes its own work normally.
  struct CleanUp {
    Guarded<int>& guarded;
    ~CleanUp() {
      auto guard = guarded.lock();
      if (guard) ++**guard;
    }
  };
  try {
    CleanUp clean_up{guarded};
    throw std::runtime_error("elsewhere");
  } catch (const std::runtime_error&) {
  }
  // A guard handed on by moving stays one holder.
  auto take = [&guarded] { return guarded.lock(); };
  {
    auto moved = take();
    ASSERT_TRUE(moved.has_value());
    auto guard = std::move(*moved);
    ++*guard;
  }
  auto guard = guarded.lock();
  ASSERT_TRUE(guard.has_value());
  EXPECT_EQ(**guard, 3);
}

TEST(Guarded, TwoGuardedValuesAreIndependent) {
  Guarded<std::vector<int>> failed;
  Guarded<std::vector<int>> healthy({5});
  fail_inside(failed);
  EXPECT_THAT(failed.lock(), FailsWith(poisoned));
  // Held at the same time as a failed attempt on the other.
  auto guard = healthy.lock();
  ASSERT_TRUE(guard.has_value());
  EXPECT_THAT(failed.lock(), FailsWith(poisoned));
  EXPECT_EQ(**guard, std::vector<int>{5});
}

}  // namespace
}  // namespace penwick::platform
