#pragma once

#include <array>

#include "kernel/math/param.h"

class spline;

/// What an extension did in one direction.
struct extension_info {
  /// The order of the derivative that jumps where new surface was joined on; 0 when none does.
  int break_order = 0;
};

struct surface_extension {
  /// The surface's range afterwards.
  ZEQpar_box reached;
  /// For u and for v.
  std::array<extension_info, 2> info;
};

/// Grows this spline alone, so that its range covers `box`; the old region keeps its shape and its
/// parameters. The end spans are continued, for at most their own length, and then their tangents.
/// It never shrinks, and does not grow in a closed direction or past a pole: see what was reached.
/// An empty or unbounded box does nothing.
surface_extension extend_surface(spline& sf, const ZEQpar_box& box);
