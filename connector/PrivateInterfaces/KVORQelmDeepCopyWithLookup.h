#pragma once

#include <vector>

#include "kernel/state/entity_list.h"
#include "kernel/state/outcome.h"

/// Copies entities with all that hangs below them, and remembers which copy is whose. Several
/// threads may each use one at the same time, but not one together.
class KVORQelmDeepCopyWithLookup {
 public:
  void Add(const ENTITY* entity) { sources_.add(entity); }
  /// When it fails there are no copies.
  outcome DeepCopy();

  /// An entity that took no part in the copy stands for itself.
  ENTITY* GetCopy(ENTITY* source) const;
  ENTITY* GetOriginal(ENTITY* copy) const;
  /// A walk of the copies in their order: `InitCopies`, then `NextCopy` until it gives null. For a
  /// walk that needs each copy alone; one that needs its source too takes `ForEachCopy`, which has
  /// it at hand where `GetOriginal` would look it up.
  void InitCopies() { nextCopy_ = 0; }
  ENTITY* NextCopy() {
    while (nextCopy_ < CountCopies()) {
      if (ENTITY* copy = copies_[nextCopy_++]) return copy;
    }
    return nullptr;
  }
  /// Calls `visit` (source, copy) for each copy in turn, without a lookup.
  template <class Visit>
  void ForEachCopy(const Visit& visit) const {
    for (int i = 0; i < CountCopies(); ++i) {
      if (ENTITY* copy = copies_[i]) visit(sources_[i], copy);
    }
  }
  int CountCopies() const { return static_cast<int>(copies_.size()); }

 private:
  /// Aligned by index.
  ENTITY_LIST sources_;
  std::vector<ENTITY*> copies_;
  /// The copies, for a look-up the other way; made at the first, since most copiers need none.
  mutable ENTITY_LIST copyIndex_;
  int nextCopy_ = 0;
};
