/*
 * Keeps distinct pointers at positions that removals do not shift: a plain search serves up to 16
 * slots, and the seventeenth moves the lookups to an index.
 */
#include "kernel/state/entity_list.h"

#include <algorithm>

namespace {

/// Up to this length a plain search is the fastest.
constexpr std::size_t kShortList = 16;

}  // namespace

void VOID_LIST::index_all() {
  index_.reserve(items_.size());
  for (int index = 0; index < count(); ++index) {
    // Slots that a removal emptied stay out of the index.
    if (items_[index]) index_[items_[index]] = index;
  }
}

int VOID_LIST::lookup(const void* item) const {
  if (!item) return -1;
  if (!index_.empty()) return index_.find(item);
  const auto found = std::ranges::find(items_, item);
  return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

int VOID_LIST::add(const void* item) {
  if (!item) return -1;
  if (index_.empty()) {
    if (const int index = lookup(item); index >= 0) return index;
    if (items_.empty()) items_.reserve(kShortList);
    items_.push_back(const_cast<void*>(item));
    if (items_.size() > kShortList) index_all();
    return count() - 1;
  }
  int& index = index_[item];
  if (index == PointerIndex::kNone) {
    index = count();
    items_.push_back(const_cast<void*>(item));
  }
  return index;
}

int VOID_LIST::remove(const void* item) {
  const int index = index_.empty() ? lookup(item) : index_.forget(item);
  if (index >= 0) {
    // The slot stays as null so that later entries keep their indices; a pointer removed at 2 from
    // five slots and added again gets 5.
    items_[index] = nullptr;
    ++removed_;
  }
  return index;
}
