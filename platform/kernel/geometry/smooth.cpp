/*
 * Smooths creases on a separate list of control points, first along u and then along v, and builds
 * a new spline from them only if something moved.
 */
#include "kernel/geometry/smooth.h"

#include "kernel/geometry/bs_surface.h"
#include "spline/creases.h"

std::optional<spline> sg_smooth_surface_at_disc(const spline& creased, double distance,
                                                double angle) {
  if (!creased.exact() || creased.sur()->get_sur().rational()) return {};
  bspline::Surface net = creased.sur()->get_sur();
  const int vCount = net.count(1);
  std::vector<bspline::Vec> points;
  for (const ZEQposition& p : bs3_surface_control_points(creased.sur()))
    points.push_back(to_vec(p));

  bool moved = false;
  for (const int direction : {0, 1}) {
    const bspline::Knots& knots = net.knots(direction);
    // The |= does not short-circuit, so both directions are treated, and the second works on the
    // points that the first left.
    moved |= smoothCreases(
        bspline::Polygons::ofNet(points, vCount, direction, knots.degree(), knots.values()),
        distance, angle);
  }
  if (!moved) return {};

  // Points are stored row by row: with vCount 4, k = 6 is row 1, column 2. The weight is 1 because
  // rational nets were turned away above.
  for (int k = 0; k < std::ssize(points); ++k) net.setPoint(k / vCount, k % vCount, points[k], 1);
  spline smoothed = creased;
  smoothed.set_sur(bs3_surface_new(std::move(net)));
  return smoothed;
}
