#pragma once

#include <span>

#include "spline/vec.h"

namespace bspline {

/// Control points seen along one direction: `lines` polygons that share a full knot vector.
struct Polygons {
  std::span<Vec> points;
  int degree = 0;
  std::span<const double> knots;
  int stride = 1, lines = 1, lineStride = 0;

  /// One direction, 0 for u and 1 for v, of a net whose point (i, j) is at i * vCount + j.
  static Polygons ofNet(std::span<Vec> net, int vCount, int direction, int degree,
                        std::span<const double> knots);

  int count() const { return static_cast<int>(knots.size()) - degree - 1; }
  Vec& at(int index, int line) const { return points[index * stride + line * lineStride]; }
};

/// The largest angle by which a polygon turns at an inner knot of full multiplicity.
double sharpestCrease(const Polygons& polygons);
/// The largest angle by which a clamped polygon turns from its end to its start.
double seamAngle(const Polygons& polygons);

/// Removes each crease that turns by at most `maxAngle`, where that moves no point by more than
/// `tolerance`. Weights are not taken into account, which matters only with several polygons.
/// Returns whether any point moved.
bool smoothCreases(const Polygons& polygons, double tolerance, double maxAngle);

/// Whether the ends of the clamped polygons miss each other by more than `closed` somewhere, but by
/// at most `nearly` everywhere, although they are far apart in between.
bool nearlyClosed(const Polygons& polygons, double closed, double nearly);

}  // namespace bspline
