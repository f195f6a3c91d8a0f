/*
 * Runs the items of a pass on the thread pool, each with its own history and its own deferred
 * numbers, and brings both back on the calling thread. The merge goes by item index and not by the
 * order in which the threads finish, so the outcome does not depend on their timing.
 */
#include "KVORQelmPoolPass.h"

#include <vector>

#include "kernel/state/api_block.h"
#include "qe_numbering.h"
#include "toolkit/base/environment.h"
#include "toolkit/base/exceptions.h"
#include "toolkit/base/scope_exit.h"
#include "toolkit/base/thread_pool.h"
#include "toolkit/events/event_bus.h"
#include "toolkit/qelm/history_guard.h"

bool isParallelCreationSwitchedOn(const char* variable) {
  return KVOREnvironment::GetVariable("NQV_ENABLE_PARALLEL_CREATION") ||
         KVOREnvironment::GetVariable(variable);
}

// Only thread 0 may start a pass, so a job that already runs on a pool thread does not start
// another one and wait for it.
bool mayStartPoolPass() {
  return KVORSingletonThreadPool::IsMTEnabled() &&
         KVORSingletonThreadPool::GetCurrentThreadID() == 0;
}

namespace {

struct KVORQelmCreationItem {
  int index = 0;
  std::unique_ptr<HISTORY_STREAM> history;
  KVORResult result = KVOR_RESULT_NOT_RUN;
  Qe_DeferredNumbers numbers;
};

class ItemJob : public KVORThreadJob {
 public:
  explicit ItemJob(const KVORQelmPoolPass& pass) : pass_(pass) {}

  void Run(void* data) override {
    auto& item = *static_cast<KVORQelmCreationItem*>(data);
    const KVORQelmHistoryGuard guard(*item.history, state_);
    const Qe_DeferNumbersScope deferNumbers(item.numbers);
    // Set before the run, because an exception is dropped and would otherwise leave the item
    // marked as not run.
    item.result = KVOR_RESULT_FAILURE;
    kvorRunDroppingExceptions([&] { item.result = pass_.runItem(item.index); });
  }

 private:
  const KVORQelmPoolPass& pass_;
  modeler_state state_;
};

void runOnPool(const KVORQelmPoolPass& pass, std::vector<KVORQelmCreationItem>& items) {
  const pool_pass_scope onPool;
  const KVORMTEventBus::ParallelScope parallel;
  ItemJob job(pass);
  // The pool holds pointers to the local job and into the vector, so the vector must not grow and
  // this function must not return before the wait is over.
  for (KVORQelmCreationItem& item : items) KVORSingletonThreadPool::Enqueue(&job, &item);
  KVORSingletonThreadPool::WaitForAllCurrentJobs();
}

}  // namespace

KVORResult KVORQelmPoolPass::Run() const {
  std::vector<KVORQelmCreationItem> items;
  // Declared before the histories are created, so they are merged and deleted on every way out,
  // also when an exception leaves the method.
  const KVORScopeExit mergeHistories([&] {
    for (KVORQelmCreationItem& item : items) {
      merge_child_state(*item.history);
      api_delete_history(item.history);
      item.numbers.settle();
    }
  });
  // Merged where no block is open, the items' changes would only be dropped: their own threads
  // drop them, as they go.
  const bool keepsChanges = api_block_open();
  for (int index = 0; index < itemCount; ++index) {
    items.push_back({.index = index, .history = api_create_history(keepsChanges), .numbers = {}});
  }

  runOnPool(*this, items);
  // Called after the last job has ended but before the histories are merged, which happens as the
  // method returns.
  afterWait();

  KVORResult result;
  for (const KVORQelmCreationItem& item : items) result &= item.result;
  return result;
}
