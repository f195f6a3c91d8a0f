#include "KVORQelmDeepCopyWithLookup.h"

#include "kernel/state/api_block.h"
#include "kernel/state/entity.h"
#include "kernel/topology/copy.h"

outcome KVORQelmDeepCopyWithLookup::DeepCopy() {
  copies_.clear();
  return apiBlock([&] {
    copy_scan(sources_);
    for (const ENTITY* source : sources_) {
      if (!source->is_deepcopyable()) sys_error(SAVRES_NOT_DEEPCOPYABLE);
    }
    copies_.add_all(copy_scanned(sources_));
  });
}

ENTITY* KVORQelmDeepCopyWithLookup::counterpart(ENTITY* entity, const ENTITY_LIST& from,
                                                const ENTITY_LIST& to) {
  ENTITY* other = to[from.lookup(entity)];
  return other ? other : entity;
}
