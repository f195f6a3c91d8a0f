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
  return apiBlock([&] {
    copy_scan(sources_);
    for (const ENTITY* source : sources_) {
      if (!canBeCopiedWhole(*source)) sys_error(SAVRES_NOT_DEEPCOPYABLE);
    }
    copies_.add_all(copy_scanned(sources_));
  });
}

ENTITY* KVORQelmDeepCopyWithLookup::counterpart(ENTITY* entity, const ENTITY_LIST& from,
                                                const ENTITY_LIST& to) {
  ENTITY* other = to[from.lookup(entity)];
  return other ? other : entity;
}
