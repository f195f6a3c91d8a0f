/*
 * Makes B-spline curves that stand in for other curves. One way samples a B-spline outside its
 * loops, interpolates a new one through the points and can swap that into an owned curve in the
 * old sense. The other takes a general curve over a finite range and returns a line, a cut from
 * the B-spline the curve already has, or a new cubic fit. Failure is told by null or false, and
 * errors raised during the interpolation or the fit end there too.
 */
#include "qe_crvapproxutil.h"

#include "kernel/geometry/approximation.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/intcurve.h"
#include "kernel/state/api_block.h"
#include "toolkit/base/exceptions.h"
#include "toolkit/base/gk_def.h"

namespace {

/// Refits a curve, which must outlive it, as a cubic.
class CurveRefitInterp final : public curve_interp {
 public:
  CurveRefitInterp(const curve& source, const ZEQinterval& range, double tolerance)
      : curve_interp(tolerance), source_(source) {
    // Ten points make nine equal steps, so a range from 0 to 9 is seeded at 0, 1, 2 and so on up
    // to 9.
    constexpr int kStartingPoints = 10;
    for (int i = 0; i < kStartingPoints; ++i) {
      const double t = range.interpolate(i / (kStartingPoints - 1.0));
      // The last point is evaluated from below and the others from above, so the derivatives at
      // both ends come from inside the range.
      const curve_point at =
          source.eval(t, i + 1 < kStartingPoints ? evaluate_curve_above : evaluate_curve_below);
      points.push_back({t, at.position, at.d1});
    }
    // Part of a closed curve is fitted as an open one: half a circle has a periodic source, but
    // its range is shorter than the period.
    periodic = source.periodic() &&
               Gk_Func::equal(range.length(), source.param_period(), Gk_Def::FuzzKnot);
  }

  void true_point(fit_point& point) const override {
    const curve_foot foot = source_.point_perp(point.position, point.param);
    point.position = foot.position;
    // The foot can lie at another parameter than the one the point came with, so the direction is
    // read at the foot.
    point.direction = source_.eval_direction(foot.param);
  }

 private:
  const curve& source_;
};

/// The stretches of the curve that are left without its loops.
std::vector<ZEQinterval> stretchesBetweenLoops(bs3_curve bs) {
  std::vector<std::pair<double, double>> loops;
  // When the search throws, no loops are known and the whole range comes back as one stretch.
  kvorRunDroppingExceptions([&] { loops = bs3_curve_self_int(bs); });

  const ZEQinterval range = bs3_curve_range(bs);
  std::vector<ZEQinterval> stretches;
  double start = range.start_pt();
  // On a range from 0 to 10, the loops (2, 4) and (2.5, 3) leave 0 to 2 and 4 to 10; the second
  // loop enters before 4 and is skipped.
  for (const auto& [enters, leaves] : loops) {
    // A crossing within a loop has gone with that loop.
    if (enters < start) continue;
    stretches.emplace_back(start, enters);
    start = leaves;
  }
  stretches.emplace_back(start, range.end_pt());
  return stretches;
}

// A stretch yields intervals + 1 points, both ends included, so 4 intervals on two stretches give
// 10 points.
std::vector<ZEQposition> gridOn(bs3_curve bs, int intervals) {
  std::vector<ZEQposition> grid;
  for (const ZEQinterval& stretch : stretchesBetweenLoops(bs)) {
    for (int i = 0; i <= intervals; ++i)
      grid.push_back(bs3_curve_position(stretch.interpolate(1.0 * i / intervals), bs));
  }
  return grid;
}

/// A refit would be no closer to the true curve than its B-spline is.
bool canReuseBSpline(const intcurve& source, double tolerance) {
  const double fit = source.fitol();
  const bool asGood =
      Gk_Func::less(tolerance, fit, Gk_Def::FuzzReal) || Gk_Func::equal(fit, 0, Gk_Def::FuzzReal);
  // A rational B-spline is refitted even when it is exact.
  return asGood && !HasNonUnitWeights(source.cur());
}

bs3_curve cutBSpline(const intcurve& source, const ZEQinterval& range) {
  // A reversed curve runs against its B-spline, so the range 2 to 5 is cut as -5 to -2 and the
  // piece is then turned round.
  const bs3_curve part = bs3_curve_subset(source.cur(), source.reversed() ? -range : range);
  if (source.reversed()) bs3_curve_reverse(part);
  return part;
}

}  // namespace

// True means that the checker reported the status, not that the curve passed. An error during the
// check leaves the list empty and gives false, as null does.
bool Qe_CrvApproxUtil::CheckCurve(const curve* checked, check_status status) {
  if (!checked) return false;
  check_status_list found;
  apiBlock([&] { found = d3_cu_check(*checked, {status}); });
  return found.starts_with(status) ||
         (status == check_self_intersects && found.starts_with(check_irregular));
}

std::unique_ptr<curve> Qe_CrvApproxUtil::makeUsingGrid(bs3_curve bs, int intervals) {
  if (!bs || intervals < 1) return nullptr;
  const std::vector<ZEQposition> grid = gridOn(bs, intervals);
  bs3_curve refit = nullptr;
  apiBlock([&] {
    refit = bs3_curve_interp(grid, bs3_curve_start_tangent(bs), bs3_curve_end_tangent(bs));
  });
  if (!refit) return nullptr;

  const ZEQinterval range = bs3_curve_range(bs);
  // The new curve takes over the old parameter range, so the bounds known for the old curve still
  // fit.
  bs3_curve_reparam(range.start_pt(), range.end_pt(), refit);
  auto made = std::make_unique<intcurve>(refit, ZEQresabs);
  if (CheckCurve(made.get(), check_self_intersects)) return nullptr;
  return made;
}

bool Qe_CrvApproxUtil::replaceCurve(std::unique_ptr<curve>& replaced, int intervals) {
  if (!replaced || !is_intcurve(*replaced)) return false;
  const auto& old = static_cast<const intcurve&>(*replaced);
  std::unique_ptr<curve> refit = makeUsingGrid(old.cur(), intervals);
  if (!refit) return false;
  // The grid was taken from the bare B-spline, which knows nothing of the old sense. This has to
  // be read before the move below, which destroys the curve that `old` refers to.
  if (old.reversed()) refit->negate();
  replaced = std::move(refit);
  return true;
}

bs3_curve FitBSplineToCurve(const curve& source, const ZEQinterval& range, double tolerance) {
  if (source.undefined() || !range.finite() || range.length() == 0) return nullptr;
  if (is_straight(source))
    return bs3_curve_make_str(static_cast<const straight&>(source), range.start_pt(),
                              range.end_pt());
  if (is_intcurve(source) && canReuseBSpline(static_cast<const intcurve&>(source), tolerance)) {
    return cutBSpline(static_cast<const intcurve&>(source), range);
  }

  bs3_curve fitted = nullptr;
  // An error in the fit leaves the result null.
  errorTrap([&] {
    CurveRefitInterp refit(source, range, tolerance);
    refit.fit();
    fitted = refit.obj_bs();
  });
  return fitted;
}

// A null curve and one without a list of weights both count as having unit weights.
bool HasNonUnitWeights(bs3_curve bs) {
  return bs && std::ranges::any_of(bs3_curve_weights(bs), [](double weight) {
           return !Gk_Func::equal(weight, 1, Gk_Def::FuzzReal);
         });
}
