/*
 * Looks names up by linear search in a vector, which keeps the order of first adding and leaves at
 * most one item for each name.
 */
#include "toolkit/translation/summary.h"

#include <algorithm>

void KVORDefaultImporterSummary::AddItem(std::string_view name, int count) {
  const auto found = std::ranges::find(items_, name, &Item::name);
  if (found != items_.end()) {
    found->count = count;
  } else {
    items_.push_back({std::string(name), count});
  }
}

int KVORDefaultImporterSummary::GetCount(std::string_view name) const {
  const auto found = std::ranges::find(items_, name, &Item::name);
  return found != items_.end() ? found->count : 0;
}
