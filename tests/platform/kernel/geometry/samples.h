/*
 * Supplies sample geometry for tests: fixed placements, spline surfaces built from one shared
 * profile curve, and named lists of surfaces and curves moved off the coordinate axes. Both lists
 * are built afresh on each call, so a caller may alter its samples without touching another's. The
 * finitePart overloads cut unbounded parameter ranges down to ones that can be sampled.
 */
#pragma once

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "kernel/geometry/analytic_surfaces.h"
#include "kernel/geometry/approximation.h"
#include "kernel/geometry/hermite.h"
#include "kernel/geometry/intcurve.h"
#include "kernel/geometry/spl_sur.h"

namespace samples {

inline constexpr double kPi = std::numbers::pi;
inline const ZEQunit_vector kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

inline ZEQtransf generalPosition() {
  return rotate_transf(0.7, {1, 2, 3}) * translate_transf({11, -7, 5});
}
// Factors apply from left to right, so the scale comes before the move and leaves the offset {11,
// -7, 5} unscaled.
inline ZEQtransf scaledMirror() {
  return reflect_transf({1, -1, 2}) * scale_transf(2.5) * generalPosition();
}

/// A curve in the plane y = 0, from a point of the z axis outward and up, for t from 0 to 3.
inline intcurve vaseProfile() {
  const space_node nodes[] = {{0, {0, 0, 0}, {6, 0, 0}, {6, 0, 0}},
                              {1, {5, 0, 3}, {0, 0, 4}, {0, 0, 4}},
                              {2, {3, 0, 7}, {-1, 0, 4}, {-1, 0, 4}},
                              {3, {4, 0, 11}, {2, 0, 3}, {2, 0, 3}}};
  return intcurve(make_hermite_bs3(nodes));
}

// The profile starts on the axis of revolution, so the surface closes to a pole at t = 0.
inline spline vase() {
  return spline(std::make_shared<rot_spl_sur>(vaseProfile(), ZEQposition(), kZ));
}

inline spline extrusion() {
  return spline(std::make_shared<sweep_spl_sur>(
      vaseProfile(), straight({}, {0.2, 1, 0}), vector_law(kX), constant_law(0),
      vector_law({1, 1, 1}), ZEQinterval(), ZEQinterval(-4, 9)));
}

inline spline asNet(const surface& s) {
  return spline(bs3_surface_fit_sur(s, s.param_range(), 1e-3));
}

// Copies of a Named share one geometry, so transforming it through one copy shows in the others.
template <class Geometry>
struct Named {
  std::string name;
  std::shared_ptr<Geometry> geometry;
};

/// A surface of every kind, in general position.
inline std::vector<Named<surface>> surfaces() {
  std::vector<Named<surface>> all;
  // Moves the copy, not the argument, which may be a temporary or be used again.
  const auto add = [&](const char* name, const surface& s) {
    all.push_back({name, s.make_copy()});
    *all.back().geometry *= generalPosition();
  };
  cone reversedCone({}, kZ, 4 * kX, 1, -0.6, 0.8);
  reversedCone.reverse_u = true;
  // Spans x from 6 to 12, so turning it about the z axis meets no pole.
  const ellipse ring({9, 0, 0}, kY, 3 * kX, 0.5);

  add("plane", plane({}, kZ, {2, 1, 0}));
  add("cylinder", cone({}, kZ, 4 * kX));
  add("cone", cone({}, kZ, 4 * kX, 1, 0.6, 0.8));
  add("reversed cone", reversedCone);
  add("elliptic cylinder", cone({}, kZ, 4 * kX, 0.4));
  add("elliptic cone", cone({}, kZ, 4 * kX, 1.7, 0.28, 0.96));
  add("sphere", sphere({}, 5));
  add("hollow sphere", sphere({}, -5));
  add("doughnut", torus({}, kZ, 8, 2));
  // A tube of radius 5 about a circle of radius 2 crosses the axis, at z = ±√21, about ±4.58. The
  // sign of the first radius tells this outer part from the inner one, the lemon.
  add("apple", torus({}, kZ, 2, 5));
  add("lemon", torus({}, kZ, -2, 5));
  add("vase", vase());
  add("ring", spline(std::make_shared<rot_spl_sur>(ring, ZEQposition(), kZ)));
  add("extrusion", extrusion());
  add("sum", spline(std::make_shared<sum_spl_sur>(vaseProfile(), ellipse({}, kZ, 20 * kX),
                                                  ZEQinterval(0.5, 3), ZEQinterval(-0.4, 0.5))));
  add("net", asNet(extrusion()));
  add("net with a pole and a seam", asNet(vase()));
  add("offset", spline(std::make_shared<off_spl_sur>(vase(), 0.3)));
  add("offset of a negated spline",
      spline(std::make_shared<off_spl_sur>(extrusion().negate(), 0.2)));
  return all;
}

/// A curve of every kind, in general position.
inline std::vector<Named<curve>> curves() {
  std::vector<Named<curve>> all;
  const auto add = [&](const char* name, const curve& c) {
    all.push_back({name, c.make_copy()});
    *all.back().geometry *= generalPosition();
  };
  add("straight", straight({1, 2, 3}, {1, 1, 0}, -2));
  add("circle", ellipse({}, kZ, 3 * kX));
  add("flat ellipse", ellipse({}, kZ, 30 * kX, 0.05));
  // With ratio 2 the second radius is 6, longer than the "major" one of 3.
  add("tall ellipse", ellipse({}, kZ, 3 * kX, 2));
  add("exact", vaseProfile());
  add("reversed", vaseProfile().negate());
  add("periodic", intcurve(bs3_curve_make_ell(ellipse({}, kZ, 3 * kX, 0.6), -kPi, kPi, 1e-2)));
  // Over t from 1 to 6, u climbs to 3, a height of 12 at radius 4, while v runs to 15 radians,
  // about 2.4 turns, well past one period.
  add("helix", intcurve(cone({}, kZ, 4 * kX), make_uv_line({0, 0}, {3, 15}, {1, 6})));
  return all;
}

/// `range`, cut short where it is unbounded.
inline ZEQinterval finitePart(const ZEQinterval& range) {
  return range.finite() ? range : range & ZEQinterval(-6, 6);
}
inline ZEQpar_box finitePart(const surface& s) {
  return {finitePart(s.param_range_u()), finitePart(s.param_range_v())};
}

}  // namespace samples
