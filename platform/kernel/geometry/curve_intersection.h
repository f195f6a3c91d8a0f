#pragma once

#include <vector>

#include "kernel/geometry/curve.h"

enum curve_curve_rel {
  /// At a vertex of the second edge; given by `edge_entity_rel` alone.
  cur_cur_at_vertex = 0,
  cur_cur_crossing = 1,
  cur_cur_tangent = 2,
  /// One end of a stretch that the two have in common.
  cur_cur_coincident = 3,
};

struct curve_curve_int {
  ZEQposition int_point;
  double param1 = 0, param2 = 0;
  curve_curve_rel kind = cur_cur_crossing;
};

/// Where two finite stretches come within `tol` of one another, by ascending `param1`.
std::vector<curve_curve_int> int_cur_cur(const curve& first, const ZEQinterval& firstRange,
                                         const curve& second, const ZEQinterval& secondRange,
                                         double tol = ZEQresabs);
