#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

#include "kernel/state/options.h"

class change_log;

/// The changes of one work item, made on whichever thread it runs. Once merged, they are undone
/// with the block that was open on the merging thread, should that fail.
class HISTORY_STREAM {
 public:
  /// A history that is to be merged where no block is open, which would drop its changes there,
  /// keeps none: its thread drops them as soon as none of its own blocks is open. Its notices still
  /// wait for the merge.
  explicit HISTORY_STREAM(bool keepsChanges = true);
  ~HISTORY_STREAM();

 private:
  friend class history_scope;
  friend void merge_child_state(HISTORY_STREAM& child);
  std::unique_ptr<change_log> log_;
  bool keepsChanges_;
};

/// Deleting a history keeps its changes.
inline std::unique_ptr<HISTORY_STREAM> api_create_history(bool keepsChanges = true) {
  return std::make_unique<HISTORY_STREAM>(keepsChanges);
}
inline void api_delete_history(std::unique_ptr<HISTORY_STREAM>& history) { history.reset(); }
/// Moves the child's changes into the calling thread's open block.
void merge_child_state(HISTORY_STREAM& child);

/// Makes a history and a state the calling thread's own for the length of a scope.
class [[nodiscard]] history_scope {
 public:
  history_scope(HISTORY_STREAM& history, const modeler_state& state);
  history_scope(const history_scope&) = delete;
  history_scope& operator=(const history_scope&) = delete;
  ~history_scope();

 private:
  HISTORY_STREAM& history_;
  modeler_state outerState_;
  /// Where the changes of this scope begin in the history.
  std::size_t start_;
};

/// Held by the thread that hands a pass's work to the pool, from before the first item until the
/// pass has been waited for: meanwhile other threads may be changing entities, so the checks that
/// read the whole model wait for the end of the last pass. Passes nest.
class [[nodiscard]] pool_pass_scope {
 public:
  pool_pass_scope();
  pool_pass_scope(const pool_pass_scope&) = delete;
  pool_pass_scope& operator=(const pool_pass_scope&) = delete;
  ~pool_pass_scope();
};

using mutex_resource = std::recursive_mutex;
using mutex_object = std::lock_guard<mutex_resource>;
