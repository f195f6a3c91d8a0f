#pragma once

#include <memory>

#include "kernel/checks/geometry_check.h"
#include "kernel/geometry/bs_fwd.h"
#include "kernel/geometry/curve.h"

/// Finds and mends defects of curves.
struct Qe_CrvApproxUtil {
  /// Whether the kernel reports `status`. An irregular curve counts as self-intersecting too.
  static bool CheckCurve(const curve* checked, check_status status);

  /// An intcurve over the range of `bs`, through `intervals` + 1 points of each stretch between its
  /// loops, which are left out. Null when that is irregular or crosses itself as well.
  static std::unique_ptr<curve> makeUsingGrid(bs3_curve bs, int intervals);
  /// Puts that refit in the place of an intcurve, in the same direction. False, with nothing
  /// changed, when there is none.
  static bool replaceCurve(std::unique_ptr<curve>& replaced, int intervals);
};

/// A polynomial B-spline that follows `source` over `range`; null on failure. The caller owns it.
bs3_curve FitBSplineToCurve(const curve& source, const ZEQinterval& range, double tolerance);

bool HasNonUnitWeights(bs3_curve bs);
