/*
 * Hands repair to the shared healing routine with the caller's callback.
 */
#include "qe_cocoontag.h"

#include "KVORQeRepairUtils.h"

void Qe_CocoonTag::doRepair(KVOROldToNewMapping::EntityReplacementCallback_t* callback) {
  KVORQeRepairUtils::postProcessHeal(this, callback);
}
