/*
 * Keeps one entry per id in a flat list; registering and looking up take the same mutex, so
 * neither sees a half-made change.
 */
#include "kernel/attributes/method.h"

#include <algorithm>

bool METHOD_TABLE::add(const METHOD_ID& id, METHOD_FUNCTION function) {
  // Refused here, so null from find() can only mean an unregistered id.
  if (!function) return false;
  const std::scoped_lock lock(mutex_);
  const auto found = std::ranges::find(entries_, id, &std::pair<METHOD_ID, METHOD_FUNCTION>::first);
  if (found != entries_.end()) {
    found->second = function;
  } else {
    entries_.emplace_back(id, function);
  }
  return true;
}

METHOD_FUNCTION METHOD_TABLE::find(const METHOD_ID& id) const {
  const std::scoped_lock lock(mutex_);
  const auto found = std::ranges::find(entries_, id, &std::pair<METHOD_ID, METHOD_FUNCTION>::first);
  return found == entries_.end() ? nullptr : found->second;
}
