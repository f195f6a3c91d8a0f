#pragma once

#include <atomic>
#include <memory>
#include <utility>

/// A value that is worked out on first use. Several threads may ask at once: each may then work it
/// out, and all get the same one.
template <class T>
class lazy {
 public:
  lazy() = default;
  lazy(const lazy&) = delete;
  lazy& operator=(const lazy&) = delete;
  ~lazy() {
    reset();
    for (Held* held = retired_; held;) delete std::exchange(held, held->older);
  }

  template <class Make>
  const T& get(Make&& make) const {
    Held* known = current_.load(std::memory_order_acquire);
    if (known) return known->value;
    std::unique_ptr<Held> made(new Held{make()});
    return (current_.compare_exchange_strong(known, made.get()) ? made.release() : known)->value;
  }

  /// The old value is kept until the end, since another thread may still be reading it.
  void reset() const {
    if (Held* old = current_.exchange(nullptr)) old->older = retired_.exchange(old);
  }

 private:
  struct Held {
    const T value;
    Held* older = nullptr;
  };
  mutable std::atomic<Held*> current_{nullptr}, retired_{nullptr};
};
