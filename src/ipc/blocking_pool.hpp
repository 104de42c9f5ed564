// The pool that runs command bodies. It grows whenever every worker is busy,
// because a body may hold its thread for minutes (a native dialog) and other
// commands must keep flowing meanwhile. Workers stay for the life of the
// pool, so it holds as many threads as commands ever ran at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace penwick::ipc {

class BlockingPool {
 public:
  BlockingPool() = default;
  ~BlockingPool();  // finishes
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Both only on the thread that owns the pool.
  void submit(std::function<void()> job);
  void finish();  // runs every queued job, then joins the workers

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
  std::vector<std::jthread> workers_;  // last: joined before the rest goes
};

}  // namespace penwick::ipc
