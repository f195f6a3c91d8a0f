#pragma once

#include <array>
#include "qe_export.h"

#include "qe_tags.h"
#include "toolkit/base/morph.h"
#include "toolkit/base/result.h"

/// The tag of a working coordinate system. The two placement queries fail for a null one.
class QE_EXPORT KVORQeWCS {
 public:
  KVORQeWCS() = delete;

  KVORResult GetMorph(KVORMorph3D& toModel) const;
  /// The morph's matrix by rows, then its translation.
  KVORResult GetTransformAndScale(std::array<double, 12>& values, double& scale) const;
  KVORResult SetActiveState(bool active);
  KVORResult GetActiveState(bool& active) const;
};
