#pragma once

#include <atomic>
#include <mutex>

/// A mutex that its holder may lock again.
class KVORMutex : public std::recursive_mutex {
 public:
  using LockGuard_t = std::lock_guard<std::recursive_mutex>;
};

/// A count that any thread may raise. It starts at 0.
class KVORAtomicCounter {
 public:
  /// Returns the new count.
  int AtomicIncrement() { return ++count_; }
  int Get() const { return count_; }
  void Set(int count) { count_ = count; }

 private:
  std::atomic<int> count_ = 0;
};
