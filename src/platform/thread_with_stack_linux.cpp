/*
 * Runs one function on a new pthread whose stack size is chosen, then joins it, so the caller
 * blocks until the work returns.
 */
#include <pthread.h>

#include "errors/errors.hpp"
#include "platform/thread_with_stack.hpp"

namespace penwick::platform {
namespace {

void* run_work(void* data) {
  (*static_cast<std::function<void()>*>(data))();
  return nullptr;
}

}  // namespace

std::expected<void, std::string> run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int failure = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread{};
  // The thread reaches `work` through a pointer into this frame; the join below keeps it alive
  // until the thread ends.
  if (failure == 0) failure = pthread_create(&thread, &attributes, run_work, &work);
  pthread_attr_destroy(&attributes);
  if (failure != 0) return std::unexpected(errors::io_error_text(failure));
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace penwick::platform
