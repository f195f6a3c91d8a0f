#pragma once

#include <functional>

#include "toolkit/base/result.h"

/// Whether `variable`, or the general switch "NQV_ENABLE_PARALLEL_CREATION", is set.
bool isParallelCreationSwitchedOn(const char* variable);

/// Whether the calling thread may start a parallel pass: it is thread 0, with multi-threading on.
bool mayStartPoolPass();

/// One pass over the thread pool, with a kernel history for each item.
struct KVORQelmPoolPass {
  int itemCount = 0;
  /// Runs on a pool thread. An item from which an exception is dropped has failed.
  std::function<KVORResult(int index)> runItem;
  /// Runs on the calling thread once every item has ended, before the histories are merged.
  std::function<void()> afterWait = [] {};

  /// Merges the histories in item order, and gives the AND of the items' results. An abort or
  /// out-of-memory exception of an item leaves here, after the merge.
  KVORResult Run() const;
};
