/*
 * Finds the body that owns an entity and the entity's bounding box.
 */
#include "qe_entitytag.h"

#include "kernel/attributes/attrib.h"
#include "kernel/queries/boxes.h"
#include "kernel/topology/walk.h"
#include "qe_value_types.h"
#include "toolkit/base/error_manager.h"
#include "toolkit/base/gk_def.h"

namespace {

// Attributes are not part of the topology, so no body is sought for them.
BODY* FindOwningBody(const ENTITY* entity) { return is_ATTRIB(entity) ? nullptr : bodyOf(entity); }

}  // namespace

Qe_BodyTag* Qe_EntityTag::getBody() const { return tagOf(FindOwningBody(getDef())); }

KVORResult Qe_EntityTag::GetBoundingBox(KVORBox3D& box) const {
  ZEQbox found;
  Gk_ErrMgr::verify(api_get_entity_box({getDef()}, found).ok(),
                    "xqelm2k_xqelm_tplgy.m/src/qe_entitytag", 92);
  const Qe_Box3 corners(found);
  // An empty box is a failure, and the caller's box keeps its old value.
  if (corners.isEmpty()) return KVOR_RESULT_FAILURE;
  box.Set(corners.low(), corners.high(), Gk_Def::FuzzKnot);
  return KVOR_RESULT_SUCCESS;
}
