#include "kernel/state/entity_list.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace {

/// Up to this length a plain search is the fastest.
constexpr std::size_t kShortList = 16;
constexpr int kFree = -1;

}  // namespace

std::size_t VOID_LIST::slot_of(const void* item) const {
  constexpr std::uint64_t kGoldenRatio = 0x9e3779b97f4a7c15;
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = (reinterpret_cast<std::uintptr_t>(item) * kGoldenRatio >> 32) & mask;
  while (slots_[slot] != kFree && items_[slots_[slot]] != item) slot = (slot + 1) & mask;
  return slot;
}

void VOID_LIST::reindex() {
  slots_.assign(std::bit_ceil(4 * items_.size()), kFree);
  for (int index = 0; index < count(); ++index) {
    if (items_[index]) slots_[slot_of(items_[index])] = index;
  }
}

int VOID_LIST::lookup(const void* item) const {
  if (!item) return -1;
  if (!slots_.empty()) return slots_[slot_of(item)];
  const auto found = std::ranges::find(items_, item);
  return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

int VOID_LIST::add(const void* item) {
  if (!item) return -1;
  if (slots_.empty()) {
    if (const int index = lookup(item); index >= 0) return index;
    if (items_.empty()) items_.reserve(kShortList);
    items_.push_back(const_cast<void*>(item));
    if (items_.size() > kShortList) reindex();
    return count() - 1;
  }
  // One probe finds the entry, or else the slot for it.
  const std::size_t slot = slot_of(item);
  if (slots_[slot] != kFree) return slots_[slot];
  items_.push_back(const_cast<void*>(item));
  if (2 * items_.size() <= slots_.size()) {
    slots_[slot] = count() - 1;
  } else {
    reindex();
  }
  return count() - 1;
}

int VOID_LIST::remove(const void* item) {
  const int index = lookup(item);
  if (index >= 0) {
    items_[index] = nullptr;
    ++removed_;
  }
  return index;
}
