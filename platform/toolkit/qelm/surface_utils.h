#pragma once

#include <memory>

#include "kernel/geometry/bs_fwd.h"
#include "kernel/geometry/surface.h"

struct KVORQelmSurfaceUtils {
  /// The surface at `distance` along the normal of `base`, with the same normal: analytic where
  /// `base` is a plane, a circular cone, a sphere or a torus, else an offset spline. Null when the
  /// distance is not finite or leaves no radius.
  static std::unique_ptr<surface> CreateOffsetSurface(const surface& base, double distance);

  /// A new 2-D curve, which the caller owns, for the image on `offset` of what `onBase` is on its
  /// base. Null unless `offset` is an offset spline.
  static bs2_curve RemapBS2CurveOnOffsetSurface(const surface& offset, const bs2_curve_def* onBase);
};
