// A machine loaded on purpose: processes that spin without a pause, as other
// work on a busy machine does, optionally on two cores together with what
// the caller starts next, so that a window shares them with the loops.
#pragma once

#include <sys/types.h>

#include <vector>

namespace penwick::e2e {

class BusyLoops {
 public:
  // Where the loops spin: on every core, or on two, which this thread and
  // every process it starts keep until `leave_cores` or the end.
  enum class Cores { all, two_shared };

  explicit BusyLoops(int count, Cores cores = Cores::all);
  ~BusyLoops();
  BusyLoops(const BusyLoops&) = delete;
  BusyLoops& operator=(const BusyLoops&) = delete;

  // This thread runs on every core again; what it started keeps the two.
  void leave_cores();

 private:
  void end_loops();

  std::vector<pid_t> loops_;
  std::vector<int> own_cores_;  // this thread's cores before, when it was moved
};

}  // namespace penwick::e2e
