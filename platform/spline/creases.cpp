/*
 * Finds and flattens creases, the corners a spline may have where an inner knot is repeated at
 * least as often as the degree. jointsOf locates the control points there from the knots alone,
 * turnAt measures the sharpest turn over all polygons, and smoothPlaces with moveJoint straightens
 * a joint in all polygons or in none. Points are changed in place through the span that Polygons
 * holds.
 */
#include "spline/creases.h"

#include <vector>

namespace bspline {
namespace {

/// The control points that lie on the spline at a knot of full multiplicity.
struct Joint {
  int first, last;
};

// Degree 2 with knots 0 0 0 1 1 2 2 2 has a run from 3 to 5 and gives the joint {2, 2}. A third
// knot at 1 gives {2, 3}, two points that the curve may jump between.
std::vector<Joint> jointsOf(const Polygons& polygons) {
  const std::span<const double> knots = polygons.knots;
  const int count = polygons.count();
  std::vector<Joint> joints;
  for (int begin = polygons.degree + 1, end = 0; begin < count; begin = end) {
    for (end = begin + 1; end < count && knots[end] == knots[begin];) ++end;
    const bool inner = knots[begin] > knots[polygons.degree] && knots[begin] < knots[count];
    if (inner && end - begin >= polygons.degree)
      joints.push_back({begin - 1, end - 1 - polygons.degree});
  }
  return joints;
}

/// A leg of no length, as in a pole row, has no direction and does not turn.
double turn(const Vec& arriving, const Vec& leaving) {
  constexpr double kNoLength = 1e-9;
  if (arriving.length() < kNoLength || leaving.length() < kNoLength) return 0;
  return angleBetween(arriving, leaving);
}

double turnAt(const Polygons& p, const Joint& joint) {
  double sharpest = 0;
  for (int line = 0; line < p.lines; ++line) {
    sharpest = std::max(sharpest, turn(p.at(joint.first, line) - p.at(joint.first - 1, line),
                                       p.at(joint.last + 1, line) - p.at(joint.last, line)));
  }
  return sharpest;
}

/// Where the joint's points must go: onto the chords between their neighbours, all at the one
/// fraction that moves them least, since only then are the polygons' blends smooth as well.
std::vector<Vec> smoothPlaces(const Polygons& p, const Joint& joint) {
  // Least squares over all lines gives the fraction `along / whole`: with neighbours at (0, 0) and
  // (4, 0), a point at (1, 1) gives 4 / 16 and goes to (1, 0). If every chord is zero, the places
  // are NaN and moveJoint refuses them.
  const auto before = [&](int line) { return p.at(joint.first - 1, line); };
  const auto chord = [&](int line) { return p.at(joint.last + 1, line) - before(line); };
  double along = 0, whole = 0;
  for (int line = 0; line < p.lines; ++line) {
    along += dot(p.at(joint.first, line) - before(line), chord(line));
    whole += dot(chord(line), chord(line));
  }
  std::vector<Vec> places(p.lines);
  for (int line = 0; line < p.lines; ++line)
    places[line] = before(line) + along / whole * chord(line);
  return places;
}

// Every distance is checked before the first write, so a refused joint stays as it was.
bool moveJoint(const Polygons& p, const Joint& joint, const std::vector<Vec>& places,
               double tolerance) {
  for (int line = 0; line < p.lines; ++line) {
    for (int k = joint.first; k <= joint.last; ++k) {
      if (!(distance(p.at(k, line), places[line]) <= tolerance)) return false;
    }
  }
  for (int line = 0; line < p.lines; ++line) {
    for (int k = joint.first; k <= joint.last; ++k) p.at(k, line) = places[line];
  }
  return true;
}

}  // namespace

Polygons Polygons::ofNet(std::span<Vec> net, int vCount, int direction, int degree,
                         std::span<const double> knots) {
  if (direction == 0) return {net, degree, knots, vCount, vCount, 1};
  return {net, degree, knots, 1, static_cast<int>(net.size()) / vCount, vCount};
}

double sharpestCrease(const Polygons& polygons) {
  double sharpest = 0;
  for (const Joint& joint : jointsOf(polygons))
    sharpest = std::max(sharpest, turnAt(polygons, joint));
  return sharpest;
}

double seamAngle(const Polygons& p) {
  const int last = p.count() - 1;
  double sharpest = 0;
  for (int line = 0; line < p.lines; ++line) {
    sharpest = std::max(
        sharpest, turn(p.at(last, line) - p.at(last - 1, line), p.at(1, line) - p.at(0, line)));
  }
  return sharpest;
}

bool smoothCreases(const Polygons& polygons, double tolerance, double maxAngle) {
  constexpr double kStraight = 1e-8;
  // The corners of a polyline are its shape.
  if (polygons.degree < 2) return false;
  bool moved = false;
  // From degree 2 on, a joint's points are never the neighbours of another joint, so moving one
  // leaves the others' chords unchanged.
  for (const Joint& joint : jointsOf(polygons)) {
    const double angle = turnAt(polygons, joint);
    if (angle <= kStraight || angle > maxAngle) continue;
    moved |= moveJoint(polygons, joint, smoothPlaces(polygons, joint), tolerance);
  }
  return moved;
}

bool nearlyClosed(const Polygons& p, double closed, double nearly) {
  constexpr double kFarApart = 100;
  const int last = p.count() - 1;
  double gap = 0, reach = 0;
  for (int line = 0; line < p.lines; ++line) {
    gap = std::max(gap, distance(p.at(0, line), p.at(last, line)));
    reach = std::max(reach, distance(p.at(0, line), p.at(last / 2, line)));
  }
  // `reach` goes from the first point to the middle one and keeps a tiny curve, whose ends are
  // close anyway, from counting: with `nearly` 0.01 it must exceed 1.
  return gap > closed && gap <= nearly && reach > kFarApart * nearly;
}

}  // namespace bspline
