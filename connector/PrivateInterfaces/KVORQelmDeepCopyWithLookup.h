#pragma once

#include "kernel/state/entity_list.h"
#include "kernel/state/outcome.h"

/// Copies entities with all that hangs below them, and remembers which copy is whose. Several
/// threads may each use one at the same time.
class KVORQelmDeepCopyWithLookup {
 public:
  void Add(const ENTITY* entity) { sources_.add(entity); }
  /// When it fails there are no copies.
  outcome DeepCopy();

  /// An entity that took no part in the copy stands for itself.
  ENTITY* GetCopy(ENTITY* source) const { return counterpart(source, sources_, copies_); }
  ENTITY* GetOriginal(ENTITY* copy) const { return counterpart(copy, copies_, sources_); }
  const ENTITY_LIST& Copies() const { return copies_; }
  /// Calls `visit` (source, copy) for each copy in turn, without a lookup.
  template <class Visit>
  void ForEachCopy(const Visit& visit) const {
    for (int i = 0; i < copies_.count(); ++i) {
      if (ENTITY* copy = copies_[i]) visit(sources_[i], copy);
    }
  }
  int CountCopies() const { return copies_.count(); }

 private:
  static ENTITY* counterpart(ENTITY* entity, const ENTITY_LIST& from, const ENTITY_LIST& to);

  /// Aligned by index.
  ENTITY_LIST sources_, copies_;
};
