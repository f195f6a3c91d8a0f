#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "kernel/state/outcome.h"
#include "kernel/state/problems.h"

/// Runs `step`, and gives the kernel error that ended it, if any. `step` may return an outcome of
/// its own. Its changes stay either way. Every other exception passes.
template <class Step>
outcome errorTrap(Step&& step) {
  try {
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
class [[nodiscard]] transaction {
 public:
  transaction();
  transaction(const transaction&) = delete;
  transaction& operator=(const transaction&) = delete;
  ~transaction();

  void commit() { committed_ = true; }

 private:
  std::size_t start_;
  std::uint64_t outerBlock_;
  bool committed_ = false;
};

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
