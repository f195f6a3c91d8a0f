#pragma once

#include <utility>

#include "spline/surface.h"

namespace bspline {

/// Ascending parameters over the whole range, `perSpan` steps to each knot span.
std::vector<double> sampleParameters(const Knots& knots, int perSpan);

/// The arc length between two parameters of the range.
double arcLength(const Curve& curve, double from, double to);
/// The parameter, within the range, of the point nearest to `point`; the lowest in a tie.
double nearestParameter(const Curve& curve, const Vec& point);
/// The unit normal of the one plane that holds the curve within `tolerance`; nothing for a
/// straight or a twisted curve.
std::optional<Vec> planeNormal(const Curve& curve, double tolerance);
/// The pairs (a, b), with a < b and ascending, at which the curve crosses itself within
/// `tolerance`. The seam of a closed curve is no crossing.
std::vector<std::pair<double, double>> selfIntersections(const Curve& curve, double tolerance);

/// Moves apart consecutive points that lie within `tolerance`, to twice that distance, towards
/// their neighbours. The ends stay, as does a polygon that is one point. Returns whether any moved.
bool spreadCoincidentPoints(std::span<Vec> polygon, double tolerance);
/// The same on the control points, and on each row and column of them; a pole stays.
bool spreadCoincidentPoints(Curve& curve, double tolerance);
bool spreadCoincidentPoints(Surface& surface, double tolerance);
/// Whether `spreadCoincidentPoints` would move any control point of the curve or the surface,
/// found without moving or copying one.
bool hasCoincidentPoints(const Curve& curve, double tolerance);
bool hasCoincidentPoints(const Surface& surface, double tolerance);

}  // namespace bspline
