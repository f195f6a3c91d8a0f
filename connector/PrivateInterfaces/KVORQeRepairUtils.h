#pragma once

#include "qe_cocoontag.h"
#include "qe_export.h"

class ENTITY_LIST;
class KVORQelmDocument;

/// The way into healing, and the body utilities that the healing jobs share.
class QE_EXPORT KVORQeRepairUtils {
 public:
  /// Heals the cocoon's bodies with the job that the `HealBodyPostProcess` options choose, and
  /// leaves the results in the cocoon. `callback`, which may be null, hears of the entities that
  /// are copied or lost.
  static void postProcessHeal(Qe_CocoonTag* cocoon,
                              KVOROldToNewMapping::EntityReplacementCallback_t* callback);

  /// Turns the point bodies that name a point set ("PSET", or else "MDI") into free vertices. A
  /// group for each set takes their place in the list.
  static void groupPSET(ENTITY_LIST& entities);
  /// Feeds the product-data hook, when a host has set it.
  static void MakeKVORQelmProductDataCallback(KVORQelmDocument* document, bool flag);
};
