#pragma once

#include <vector>

#include "kernel/queries/face_domain.h"

class EDGE;
class VERTEX;

/// A place where a parameter line meets a face's boundary, a pole or the join of a closed surface.
struct line_station {
  /// The parameter along the line.
  double at = 0;
  ZEQposition position;
  /// The vertex that is there, or else the edge that passes and its parameter, or neither.
  VERTEX* vertex = nullptr;
  EDGE* edge = nullptr;
  double edge_param = 0;
};

/// A stretch of the line inside the face, from one station to another, which may be the same.
struct line_stretch {
  ZEQinterval range;
  size_t from = 0, to = 0;
};

/// How the line on which the parameter `fixed` has `value` runs over a face.
struct clipped_line {
  clipped_line(const face_domain& domain, int fixed, double value);

  std::vector<line_station> stations;
  std::vector<line_stretch> stretches;
};
