/*
 * Copies a set of entities together and leads from an entity to its copy and back, by the position
 * that both share in sources_ and copies_.
 */
#include "KVORQelmDeepCopyWithLookup.h"

#include "kernel/attributes/attrib.h"
#include "kernel/state/api_block.h"
#include "kernel/state/entity.h"
#include "kernel/topology/copy.h"

namespace {

/// Lasting attributes count even where a copy would simply go without them.
bool canBeCopiedWhole(const ENTITY& entity) {
  for (const ATTRIB* a = entity.attrib(); a; a = a->next()) {
    if (a->savable() && !a->is_deepcopyable()) return false;
  }
  return entity.is_deepcopyable();
}

}  // namespace

outcome KVORQelmDeepCopyWithLookup::DeepCopy() {
  copies_.clear();
  copyIndex_.clear();
  nextCopy_ = 0;
  return apiBlock([&] {
    copy_scan(sources_);
    for (const ENTITY* source : sources_) {
      // Raised before the copying starts, so one unfit entity fails the whole request and copies_
      // stays empty.
      if (!canBeCopiedWhole(*source)) sys_error(SAVRES_NOT_DEEPCOPYABLE);
    }
    copies_ = copy_scanned(sources_);
  });
}

ENTITY* KVORQelmDeepCopyWithLookup::GetCopy(ENTITY* source) const {
  const int index = sources_.lookup(source);
  ENTITY* copy = index >= 0 && index < CountCopies() ? copies_[index] : nullptr;
  return copy ? copy : source;
}

ENTITY* KVORQelmDeepCopyWithLookup::GetOriginal(ENTITY* copy) const {
  // Built at the first reverse lookup. DeepCopy empties it, since positions from an earlier run
  // would no longer fit.
  if (copyIndex_.empty()) copyIndex_.add_all(copies_);
  ENTITY* original = sources_[copyIndex_.lookup(copy)];
  return original ? original : copy;
}
