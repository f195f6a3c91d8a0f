#pragma once

#include <vector>

#include "kernel/geometry/curve_intersection.h"
#include "kernel/state/outcome.h"

class EDGE;

// Parameters are the edges' own, and the edges' tolerances count. A curveless edge meets nothing.

/// Where the curves of two edges meet within the edges' ranges, by ascending `param1`.
outcome api_intersect_curves(const EDGE* first, const EDGE* second,
                             std::vector<curve_curve_int>& found);

/// How an edge meets another. Where it passes a vertex of the other, the record is of the kind
/// `cur_cur_at_vertex`, and has the same `param1` for every edge of that vertex.
struct edge_entity_rel {
  edge_entity_rel(const EDGE& edge, const EDGE& other);

  /// Whether they have a stretch in common, and not just points.
  bool overlapping = false;
  /// By ascending `param1`.
  std::vector<curve_curve_int> records;
};
