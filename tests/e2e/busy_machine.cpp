/*
 * Starts `count` forked processes that spin until they are killed. When two shared cores are asked
 * for, the calling thread is first pinned to the last two cores it may use, so the loops and
 * everything it starts later share those two. The destructor kills and reaps the loops and then
 * restores the thread's earlier cores.
 */
#include "busy_machine.hpp"

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace penwick::e2e {

namespace {

std::vector<int> cores_of_this_thread() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cores;
  // If the affinity cannot be read, the list is empty, and nothing is moved later.
  if (::sched_getaffinity(0, sizeof(set), &set) != 0) return cores;
  for (int core = 0; core < CPU_SETSIZE; ++core) {
    if (CPU_ISSET(core, &set)) cores.push_back(core);
  }
  return cores;
}

bool move_this_thread_to(const std::vector<int>& cores) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (const int core : cores) CPU_SET(core, &set);
  return ::sched_setaffinity(0, sizeof(set), &set) == 0;
}

}  // namespace

BusyLoops::BusyLoops(int count, Cores cores) {
  if (cores == Cores::two_shared) {
    own_cores_ = cores_of_this_thread();
    // Pinning happens only when there are more than two cores; cores {0..7} leave the thread on
    // {6, 7}.
    if (own_cores_.size() > 2 && !move_this_thread_to({own_cores_.end() - 2, own_cores_.end()})) {
      throw std::runtime_error("the two cores could not be chosen");
    }
  }
  // Taken before the fork, so a child can tell whether its parent changed before the death signal
  // was set.
  const pid_t driver = ::getpid();
  for (int loop = 0; loop < count; ++loop) {
    const pid_t child = ::fork();
    if (child == 0) {
      // A loop must not outlive a driver that crashed or was killed.
      if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != driver) ::_exit(0);
      // `volatile` keeps the loop from being optimised away.
      volatile unsigned long spins = 0;
      for (;;) spins = spins + 1;
    }
    if (child < 0) {
      // A throwing constructor runs no destructor, so the loops already started are killed here.
      end_loops();
      throw std::runtime_error("no busy loop could start");
    }
    loops_.push_back(child);
  }
}

BusyLoops::~BusyLoops() {
  end_loops();
  leave_cores();
}

void BusyLoops::leave_cores() {
  // The thread's cores are restored only if it was moved; a failed restore is ignored.
  if (own_cores_.size() > 2) static_cast<void>(move_this_thread_to(own_cores_));  // at worst it stays on two
  own_cores_.clear();
}

void BusyLoops::end_loops() {
  for (const pid_t loop : loops_) ::kill(loop, SIGKILL);
  // Every loop is signalled first and then reaped, so no zombie processes remain.
  for (const pid_t loop : loops_) ::waitpid(loop, nullptr, 0);
  // Clearing the list makes a second call do nothing.
  loops_.clear();
}

}  // namespace penwick::e2e
