/*
 * Wraps `bspline::Surface` for the kernel: nets, points and quadrants are converted on the way in,
 * and results are converted back on the way out. Each surface carries pole flags beside its
 * geometry. They are found when a surface is built from a `Surface`, widened by what the caller of
 * `bs3_surface_from_ctrlpts` declares, and swapped on reversal. Edits through `get_sur()` do not
 * update them, so code that moves end rows must call `set_poles` itself.
 */
#include "kernel/geometry/bs_surface.h"

#include <algorithm>

#include "spline/analysis.h"
#include "spline/fit.h"

namespace {

using bspline::Form;
using bspline::Poles;
using bspline::Side;
using bspline::Surface;
using bspline::Vec;

// The cast is needed because `|` on these flags yields an integer.
Poles united(Poles a, Poles b) { return static_cast<Poles>(a | b); }

Poles poles_of(bool low, bool high) {
  return united(low ? bspline::kLowPole : bspline::kNoPole,
                high ? bspline::kHighPole : bspline::kNoPole);
}

// The u side comes first in the name: u below with v above gives `evaluate_surface_below_above`.
// `bs3_surface_eval` decodes in the same order, so the two must change together.
evaluate_surface_quadrant quadrant_of(Side u, Side v) {
  if (u == Side::Below) {
    return v == Side::Below ? evaluate_surface_below_below : evaluate_surface_below_above;
  }
  return v == Side::Below ? evaluate_surface_above_below : evaluate_surface_above_above;
}

/// Polynomial nets, the most, are weighted on the way.
std::optional<Surface> surfaceOf(const bs3_direction& u, const bs3_direction& v,
                                 std::span<const ZEQposition> points,
                                 std::span<const double> weights, double knotTol) {
  // With weight 1 the weighted coordinates equal the plain ones, so the points are copied in
  // without any multiplication.
  if (weights.empty()) {
    std::vector<bspline::Weighted> net(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      net[i] = {points[i].x, points[i].y, points[i].z, 1};
    }
    return Surface::makePolynomial(u.degree, v.degree, u.count, v.count, std::move(net), u.knots,
                                   v.knots, knotTol);
  }
  std::vector<Vec> net(points.size());
  std::ranges::transform(points, net.begin(), [](const ZEQposition& p) { return to_vec(p); });
  return Surface::make(u.degree, v.degree, u.count, v.count, net, weights, u.knots, v.knots,
                       knotTol);
}

}  // namespace

// `poles_` reads the member `surface_`, not the parameter, which has been moved from by then. This
// relies on `surface_` being declared before `poles_`.
bs3_surf_def::bs3_surf_def(Surface surface)
    : surface_(std::move(surface)),
      poles_{surface_.findPoles(0, ZEQresabs), surface_.findPoles(1, ZEQresabs)} {}

bs3_surface bs3_surface_new(std::optional<Surface> surface) {
  return surface ? new bs3_surf_def(std::move(*surface)) : nullptr;
}

bs3_surface bs3_surface_from_ctrlpts(const bs3_direction& u, const bs3_direction& v,
                                     std::span<const ZEQposition> points,
                                     std::span<const double> weights, double pointTol,
                                     double knotTol) {
  bs3_surface bs = bs3_surface_new(surfaceOf(u, v, points, weights, knotTol));
  if (!bs) return nullptr;
  for (const int direction : {0, 1}) {
    const Form form = (direction == 0 ? u : v).form;
    // `determineForm` tests whether the end rows meet and stores its own finding. The caller's
    // form then replaces it only if they do, so a requested Closed stays Closed even where
    // Periodic was found.
    if (form != Form::Open && bs->get_sur().determineForm(direction, pointTol) != Form::Open) {
      bs->get_sur().setForm(direction, form);
    }
  }
  // Declared poles are added to those the constructor found; a declaration cannot remove one.
  bs->set_poles(united(bs->poles(0), u.poles), united(bs->poles(1), v.poles));
  return bs;
}

std::array<Poles, 2> set_poles(std::span<const ZEQposition> points, int uCount, int vCount,
                               double tol) {
  // The product is taken in 64 bits so that large counts cannot overflow `int`. A net of the wrong
  // size reports no poles.
  if (uCount < 1 || vCount < 1 || std::ssize(points) != 1LL * uCount * vCount) return {};
  // Compares every point with the first of its row, not with its neighbour, so small steps cannot
  // add up unnoticed. A row of one point counts as collapsed.
  const auto collapses = [&](int first, int stride, int count) {
    for (int k = 1; k < count; ++k) {
      if (!same_point(points[first], points[first + k * stride], tol)) return false;
    }
    return true;
  };
  // For 3 rows of 4 points, the u ends are indices 0 to 3 and 8 to 11, and the v ends are 0, 4, 8
  // and 3, 7, 11.
  return {poles_of(collapses(0, 1, vCount), collapses((uCount - 1) * vCount, 1, vCount)),
          poles_of(collapses(0, vCount, uCount), collapses(vCount - 1, vCount, uCount))};
}

// Copies the pole flags as well, so declared poles survive.
bs3_surface bs3_surface_copy(bs3_surface_view bs) { return bs ? new bs3_surf_def(*bs) : nullptr; }

void bs3_surface_delete(bs3_surface& bs) { delete std::exchange(bs, nullptr); }

ZEQinterval bs3_surface_range(bs3_surface_view bs, int direction) {
  if (!bs) return {};
  const bspline::Knots& knots = bs->get_sur().knots(direction);
  return {knots.start(), knots.end()};
}

std::vector<ZEQposition> bs3_surface_control_points(bs3_surface_view bs) {
  const Surface& net = bs->get_sur();
  std::vector<ZEQposition> points;
  points.reserve(static_cast<std::size_t>(net.count(0)) * net.count(1));
  for (int i = 0; i < net.count(0); ++i) {
    for (int j = 0; j < net.count(1); ++j) points.push_back(to_position(net.point(i, j)));
  }
  return points;
}

ZEQbox bs3_surface_box(bs3_surface_view bs) {
  const bspline::Box box = bs->get_sur().box();
  return {to_position(box.low), to_position(box.high)};
}

surface_point bs3_surface_eval(const ZEQpar_pos& uv, bs3_surface_view bs, int order,
                               evaluate_surface_quadrant quadrant) {
  // Any quadrant that does not name a below side is evaluated from above.
  const bool both = quadrant == evaluate_surface_below_below;
  const bool uBelow = both || quadrant == evaluate_surface_below_above;
  const bool vBelow = both || quadrant == evaluate_surface_above_below;
  bspline::SurfaceDerivatives values;
  bs->get_sur().evaluate(uv.u, uv.v, order, values, uBelow ? Side::Below : Side::Above,
                         vBelow ? Side::Below : Side::Above);
  const auto d = [&](int i, int j) {
    // Derivatives beyond `order` are returned as default vectors instead of being read from
    // `values`: at order 1, only `d(1, 0)` and `d(0, 1)` are read.
    return i + j <= order ? to_vector(values.d[i][j]) : ZEQvector();
  };
  return {to_position(values.d[0][0]),
          d(1, 0),
          d(0, 1),
          d(2, 0),
          d(1, 1),
          d(0, 2),
          d(3, 0),
          d(2, 1),
          d(1, 2),
          d(0, 3)};
}

std::vector<ZEQposition> bs3_surface_positions(std::span<const double> us,
                                               std::span<const double> vs, bs3_surface_view bs) {
  std::vector<ZEQposition> result;
  for (const Vec& p : bs->get_sur().positions(us, vs)) result.push_back(to_position(p));
  return result;
}

bs3_surface bs3_surface_subset(bs3_surface_view bs, const ZEQpar_box& box) {
  if (!bs || box.empty()) return nullptr;
  // Cuts in u first, then cuts that band in v. The result finds its poles afresh, since a trimmed
  // part may no longer reach the old ones.
  const std::optional<Surface> band = bs->get_sur().subset(0, box.low().u, box.high().u);
  return band ? bs3_surface_new(band->subset(1, box.low().v, box.high().v)) : nullptr;
}

bs3_curve bs3_surface_param_line(bs3_surface_view bs, int direction, double at) {
  return bs3_curve_new(bs->get_sur().isoCurve(direction, at));
}

void bs3_surface_reverse(bs3_surface bs, int direction) {
  bs->get_sur().negate(direction);
  const Poles old = bs->poles(direction);
  // Reversal exchanges the two ends, so a low pole becomes a high one and the reverse. The flags
  // of the other direction are kept.
  const Poles swapped = poles_of(old & bspline::kHighPole, old & bspline::kLowPole);
  bs->set_poles(direction == 0 ? swapped : bs->poles(0), direction == 1 ? swapped : bs->poles(1));
}

void bs3_surface_trans(bs3_surface bs, const ZEQtransf& transf) {
  bs->get_sur().transform([&](const Vec& p) { return to_vec(to_position(p) * transf); });
}

bool bs3_surface_remove_extra_knots(bs3_surface bs) { return bs->get_sur().closeGaps(ZEQresabs); }

bool bs3_surface_fix_degeneracy(bs3_surface bs, double tol) {
  return spreadCoincidentPoints(bs->get_sur(), tol);
}

bs3_surface bs3_surface_proc(const bs3_surface_source& source, std::span<const double> uSeeds,
                             std::span<const double> vSeeds, double tol, double* achieved) {
  const auto corner = [&](double u, double v, Side uSide, Side vSide) {
    // Order 2 is needed for the mixed derivative `duv`. The sides are passed on so that a corner
    // on a crease takes its derivatives from the requested side.
    const surface_point p = source({u, v}, 2, quadrant_of(uSide, vSide));
    return bspline::Corner{to_vec(p.position), to_vec(p.du), to_vec(p.dv), to_vec(p.duv)};
  };
  const auto point = [&](double u, double v, Side uSide, Side vSide) {
    return to_vec(source({u, v}, 0, quadrant_of(uSide, vSide)).position);
  };
  return bs3_surface_new(bspline::fitSurface(corner, point, uSeeds, vSeeds, tol, achieved));
}
