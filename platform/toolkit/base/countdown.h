#pragma once

#include <atomic>

/// Picks out the n-th of a series of calls, made from any threads.
class KVORCountdown {
 public:
  /// 0 disarms.
  void Arm(long n) { left_ = n; }
  bool IsArmed() const { return left_ > 0; }
  /// True for the n-th call since `Arm`.
  bool Tick() { return left_.load(std::memory_order_relaxed) > 0 && left_.fetch_sub(1) == 1; }

 private:
  std::atomic<long> left_ = 0;
};
