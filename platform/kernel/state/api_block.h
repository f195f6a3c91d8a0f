#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "kernel/state/outcome.h"
#include "kernel/state/problems.h"

/// Runs `step`, and gives the kernel error that ended it, if any. `step` may return an outcome of
/// its own. Its changes stay either way. Every other exception passes.
template <class Step>
outcome errorTrap(Step&& step) {
  try {
    // What the step assigns from a call that throws keeps its earlier value. GCC 12 from -O1 on
    // lets such a call return straight into the variable and drops the store before it as dead,
    // so that the variable is left as the call's unwritten result; the barrier keeps the store.
    asm volatile("" ::: "memory");
    if constexpr (std::is_same_v<std::invoke_result_t<Step>, outcome>) {
      return step();
    } else {
      step();
      return {};
    }
  } catch (const qelm_exception& error) {
    return error.result();
  }
}

/// Undoes, when it goes, every change that its thread has made since it came, unless committed.
/// The outermost one, as it goes with its changes kept, gives what `after_block` holds.
class [[nodiscard]] transaction {
 public:
  transaction();
  transaction(const transaction&) = delete;
  transaction& operator=(const transaction&) = delete;
  ~transaction();

  void commit() { committed_ = true; }

 private:
  std::size_t start_;
  std::size_t heldStart_;
  std::uint64_t outerBlock_;
  int uncaught_;
  bool committed_ = false;
};

/// Whether the calling thread is inside a block, whose failure would undo what it does now.
bool api_block_open();

/// Gives `notice` once the outermost open block of the calling thread has ended with its changes
/// kept, and at once outside any block. A block that fails drops the notices held since it began,
/// so that nothing is said of what it undid. A pool item's notices go with its history when that
/// is merged. Notices are given in the order in which they came; they must not throw.
void after_block(std::function<void()> notice);

/// Runs `undo` should the calling thread's innermost open block fail, or a block around it, in its
/// place among the changes that the blocks undo: for what the kernel does not log itself, such as
/// a link that a caller keeps to an entity. Outside any block it is dropped. It must not throw.
void undo_with_block(std::function<void()> undo);

/// An error trap whose changes are undone when it fails, or when an exception passes through it.
/// The problems met inside go with its outcome, and on to the block around it.
template <class Step>
outcome apiBlock(Step&& step) {
  const problems_list_prop problems;
  transaction changes;
  outcome result = errorTrap(step);
  if (result.ok()) changes.commit();
  result.set_problems(problems.list().entries());
  return result;
}
