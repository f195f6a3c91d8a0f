#pragma once

#include <memory>

#include "kernel/geometry/bs_fwd.h"
#include "kernel/geometry/surface.h"

class FACE;
class intcurve;
class spline;
class straight;

struct Qe_SurfApproxUtil {
  /// The cone or cylinder that `profile` sweeps about `axis`, turned so that its normal at `point`
  /// does not oppose `normal`. Null without both lines, and when they sweep something else.
  static std::unique_ptr<surface> makeCone(const straight* axis, const straight* profile,
                                           const ZEQposition& point, const ZEQvector& normal);
};

/// Whether two surfaces are the same within the kernel's tolerances.
bool IsSameSurface(const surface& a, const surface& b);
/// 1 or 2 for the surface of `carrier` that is the same as `wanted`; 0 when neither is.
int IndexOfSurface(const intcurve& carrier, const surface& wanted);

/// Makes `out` a polynomial B-spline fitted to `source`, with its parameters and its normal. A very
/// short edge on `face`, which may be null, tightens the fit. `out` stays as it is on failure.
void ApproximateSplineSurface(const surface& source, spline& out, const FACE* face);

/// Marks the end rows that collapse to a point.
void SetSplineSurfacePoles(bs3_surface bs);
