// The application handle every command body receives: the shared states and
// the native services, owned by the shell (or a test, or the command-line
// tool) for the life of the process.
#pragma once

#include "ipc/blocking_pool.hpp"
#include "ipc/dialogs.hpp"
#include "ipc/writer.hpp"
#include "word_preview/preview.hpp"

namespace penwick::ipc {

struct App {
  Writer& writer;
  Dialogs& dialogs;
  BlockingPool& pool;
  word_preview::Preview& preview;
};

}  // namespace penwick::ipc
