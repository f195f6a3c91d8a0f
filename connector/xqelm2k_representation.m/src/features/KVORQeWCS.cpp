/*
 * Reads the placement of a coordinate system from its WCS entity, and reads and writes its active
 * flag as an attribute of that entity.
 */
#include "KVORQeWCS.h"

#include "kernel/topology/body.h"
#include "qe_value_types.h"
#include "toolkit/qelm/attrib_transfer.h"

KVORResult KVORQeWCS::GetMorph(KVORMorph3D& toModel) const {
  const WCS* wcs = entityOf(this);
  if (wcs) toModel = Qe_Morph(wcs->to_model());
  return kvorResultOf(wcs);
}

KVORResult KVORQeWCS::GetTransformAndScale(std::array<double, 12>& values, double& scale) const {
  KVORMorph3D morph;
  if (GetMorph(morph).IsFailure()) return KVOR_RESULT_FAILURE;
  // The nine affine elements come first, then the translation: element (1, 2) lands in values[5]
  // and the translation in values[9] to values[11]. `placementOf` in the importer reads the same
  // layout.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) values[3 * i + j] = morph.GetAffine().GetElement(i, j);
    values[9 + i] = morph.GetTranslation()[i];
  }
  scale = morph.scaleFactor();
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQeWCS::SetActiveState(bool active) {
  return kvorResultOf(Qe_AttribTransfer::setCurrent(entityOf(this), active));
}

KVORResult KVORQeWCS::GetActiveState(bool& active) const {
  // A missing flag reads as inactive, and the result is success either way.
  active = Qe_AttribTransfer::getCurrent(entityOf(this)).value_or(false);
  return KVOR_RESULT_SUCCESS;
}
