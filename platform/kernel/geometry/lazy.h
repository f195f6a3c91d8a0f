#pragma once

#include <atomic>
#include <memory>

/// A value that is worked out on first use. Several threads may ask at once: each may then work it
/// out, and all get the same one.
template <class T>
class lazy {
 public:
  lazy() = default;
  lazy(const lazy&) = delete;
  lazy& operator=(const lazy&) = delete;
  ~lazy() { reset(); }

  template <class Make>
  const T& get(Make&& make) const {
    const T* known = value_.load(std::memory_order_acquire);
    if (known) return *known;
    auto made = std::make_unique<const T>(make());
    return value_.compare_exchange_strong(known, made.get()) ? *made.release() : *known;
  }

  /// Not while another thread reads.
  void reset() const { delete value_.exchange(nullptr); }

 private:
  mutable std::atomic<const T*> value_{nullptr};
};
