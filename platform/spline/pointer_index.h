#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

/// The open addressing that the tables by pointer share, over slots that number a power of two.
namespace pointer_slots {

/// Where the search for `key` begins.
inline std::size_t home(const void* key, std::size_t size) {
  constexpr std::uint64_t kGoldenRatio = 0x9e3779b97f4a7c15;
  return (reinterpret_cast<std::uintptr_t>(key) * kGoldenRatio >> 32) & (size - 1);
}

/// The slot that holds `key`, or the free one where it would go; `keyOf` reads a slot's key, null
/// when it is free.
template <class Slot, class KeyOf>
std::size_t place(const Slot* slots, std::size_t size, const void* key, KeyOf keyOf) {
  const std::size_t mask = size - 1;
  std::size_t at = home(key, size);
  while (keyOf(slots[at]) && keyOf(slots[at]) != key) at = (at + 1) & mask;
  return at;
}

}  // namespace pointer_slots

/// An index by pointer, for the tables that the kernel and the toolkit keep of every entity of a
/// model: open addressing, so that adding costs no allocation of its own, and at most half full. A
/// key keeps its slot until the table grows, even when its index is `kNone` again; a search that
/// finds nothing passes such slots, and growing drops them.
class PointerIndex {
 public:
  static constexpr int kNone = -1;

  bool empty() const { return slots_.empty(); }

  /// `kNone` when absent.
  int find(const void* key) const { return slots_.empty() ? kNone : slots_[placeOf(key)].index; }

  /// The index of `key`, to be set; `kNone` when the key is new. One search finds the key, or the
  /// slot for it.
  int& operator[](const void* key) {
    reserve(1);
    Slot& slot = slots_[placeOf(key)];
    if (!slot.key) {
      slot.key = key;
      ++used_;
    }
    return slot.index;
  }

  /// The key leads nowhere from now on, and keeps its slot. Gives the index that it had, or
  /// `kNone`.
  int forget(const void* key) {
    return slots_.empty() ? kNone : std::exchange(slots_[placeOf(key)].index, kNone);
  }

  /// Makes room for so many more keys, so that their adding moves none.
  void reserve(std::size_t more) {
    if (2 * (used_ + more) > slots_.size()) grow(more);
  }

  void clear() { *this = {}; }

  /// Starts to fetch the slot where the search for `key` begins, for a search soon after. Inlined
  /// by force: the compiler drops a call to a function without effects before it would inline it.
  [[gnu::always_inline]] void prefetch(const void* key) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[homeOf(key)]);
  }

 private:
  struct Slot {
    const void* key = nullptr;
    int index = kNone;
  };

  [[gnu::noinline]] void grow(std::size_t more) {
    const std::vector<Slot> old =
        std::exchange(slots_, std::vector<Slot>(std::bit_ceil(4 * (used_ + more) + 2)));
    used_ = 0;
    for (const Slot& slot : old) {
      if (slot.index == kNone) continue;
      slots_[placeOf(slot.key)] = slot;
      ++used_;
    }
  }

  std::size_t homeOf(const void* key) const { return pointer_slots::home(key, slots_.size()); }

  std::size_t placeOf(const void* key) const {
    return pointer_slots::place(slots_.data(), slots_.size(), key,
                                [](const Slot& slot) { return slot.key; });
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};
