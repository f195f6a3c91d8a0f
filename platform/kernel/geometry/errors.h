/*
 * Raises API_UNSUPPORTED for a transform with shear; others pass through.
 */
#pragma once

#include "kernel/math/transf.h"
#include "kernel/state/outcome.h"

inline void require_no_shear(const ZEQtransf& transf) {
  if (transf.shear()) sys_error(API_UNSUPPORTED, "this geometry cannot be sheared");
}
