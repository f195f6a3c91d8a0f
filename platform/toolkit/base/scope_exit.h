#pragma once

#include <utility>

/// Runs a step when the scope is left, by any road. The step must not throw.
template <class Step>
class [[nodiscard]] KVORScopeExit {
 public:
  explicit KVORScopeExit(Step step) : step_(std::move(step)) {}
  KVORScopeExit(const KVORScopeExit&) = delete;
  KVORScopeExit& operator=(const KVORScopeExit&) = delete;
  ~KVORScopeExit() { step_(); }

 private:
  Step step_;
};
