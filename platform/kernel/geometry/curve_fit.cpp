/*
 * Turns curves into B-splines that keep the curve's parameters, exactly or within a tolerance.
 * bs3_curve_make_cur picks the way by kind: a line becomes degree 1, an ellipse rational quadratic
 * arcs, most intcurves give a part of the spline they hold, and the rest are fitted with a cubic.
 * curve_interp instead starts from given points and adds true points between them until a Hermite
 * cubic follows the curve. Its result stays its own until obj_bs hands it over.
 */
#include <algorithm>
#include <array>
#include <utility>

#include "kernel/geometry/approximation.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/errors.h"
#include "kernel/geometry/hermite.h"
#include "kernel/geometry/intcurve.h"
#include "kernel/geometry/ranges.h"
#include "spline/fit.h"

namespace {

bool fittable(double start, double end) { return start < end && ZEQinterval(start, end).finite(); }

bs3_curve fitCubic(const curve& cu, const ZEQinterval& range, double tol, double& achieved) {
  const auto function = [&](double t, bspline::Side side, bspline::Vec& point,
                            bspline::Vec& derivative) {
    // Position and velocity are taken from the side asked for, so that a break between spans is
    // not smoothed over.
    ZEQvector velocity;
    point = to_vec(
        cu.evaluate(t, {&velocity, 1},
                    side == bspline::Side::Below ? evaluate_curve_below : evaluate_curve_above));
    derivative = to_vec(velocity);
  };
  return bs3_curve_new(bspline::fitCurve(function, cu.spans(range), tol, &achieved));
}

/// The point `f` of the way from `a` to `b`, moved onto the true curve at the speed it had.
space_node truePointBetween(const curve_interp& source, const space_node& a, const space_node& b,
                            double f) {
  const double g = 1 - f;
  // This is the derivative of the Hermite cubic by t. Halfway it is 1.5 times the chord over the
  // parameter step, less a quarter of each end's velocity. The two parameters must differ, as the
  // step is a divisor.
  const ZEQvector velocity =
      6 * f * g * (b.at - a.at) / (b.t - a.t) + g * (g - 2 * f) * a.out + f * (f - 2 * g) * b.in;
  fit_point point{g * a.t + f * b.t, hermite_point(a, b, f), velocity};
  source.true_point(point);
  // true_point supplies the direction, but its length is not used: the speed of the cubic is kept,
  // so the new node fits the parameters around it.
  const ZEQvector direction = normalise(point.direction) * velocity.len();
  return {point.param, point.position, direction, direction};
}

bool followsTrueCurve(const curve_interp& source, const space_node& a, const space_node& b,
                      double tol) {
  // The peak of the error may lie between the tested points.
  constexpr double kMargin = 0.7;
  return std::ranges::all_of(std::array{0.5, 0.25, 0.75}, [&](double f) {
    return same_point(hermite_point(a, b, f), truePointBetween(source, a, b, f).at, kMargin * tol);
  });
}

bs3_curve ownBSpline(const intcurve& cu, const ZEQinterval& range) {
  // A reversed intcurve runs its spline backwards, so the range 1 to 3 is cut at -3 to -1 and the
  // part is then reversed.
  bs3_curve part = bs3_curve_subset(cu.cur(), cu.reversed() ? -range : range);
  if (part && cu.reversed()) bs3_curve_reverse(part);
  return part;
}

}  // namespace

bs3_curve bs3_curve_make_str(const straight& line, double start, double end) {
  if (!fittable(start, end)) return nullptr;
  const ZEQposition ends[] = {line.eval_position(start), line.eval_position(end)};
  const double knots[] = {start, start, end, end};
  return bs3_curve_from_ctrlpts(1, ends, {}, knots);
}

bs3_curve bs3_curve_make_ell(const ellipse& arc, double start, double end, double tol,
                             double* achieved) {
  // A rational quadratic arc of angle a runs ahead of the true angle by at most this times a^3.
  constexpr double kLead = 0.0045;
  constexpr double kMostSpans = 4096;
  if (!fittable(start, end) || arc.undefined()) return nullptr;
  const double radius = arc.major_axis.len() * std::max(1.0, arc.radius_ratio);
  // The lead grows with the cube of the angle, hence the cube root. For radius 1 and a tolerance
  // of 0.001 the widest arc is 0.606, so a full turn takes 11 spans of 0.571 with a lead of
  // 0.00084.
  const double widest =
      std::min(kFullTurn / 4, std::cbrt(std::max(tol, ZEQresmch) / (kLead * radius)));
  // Taking off the noise before rounding up keeps an exact quarter turn from being split in two.
  const int spans = static_cast<int>(
      std::clamp(std::ceil((end - start) / widest - kParamNoise), 1.0, kMostSpans));
  const double angle = (end - start) / spans, weight = std::cos(angle / 2);
  const double lead = kLead * radius * angle * angle * angle;
  // A spline that strays from the ellipse by more than any fit may is no stand-in for it.
  if (lead > std::max(tol, ZEQresfit)) return nullptr;

  std::vector<ZEQposition> points{arc.eval_position(start)};
  std::vector<double> weights{1}, knots(3, start);
  for (int i = 1; i <= spans; ++i) {
    // The last parameter is set to the end itself, so that rounding in the steps cannot shift the
    // final knot.
    const double t = i == spans ? end : start + i * angle;
    // The middle control point is where the end tangents meet: the arc's midpoint pushed out from
    // the centre by 1 / cos(a / 2), with that cosine as its weight. It holds for an ellipse as
    // well, being a stretched circle.
    points.push_back(arc.centre + (arc.eval_position(t - angle / 2) - arc.centre) / weight);
    points.push_back(arc.eval_position(t));
    weights.insert(weights.end(), {weight, 1});
    // Inner knots are double and the last triple, so 11 spans give 23 points and 26 knots, as
    // degree 2 requires.
    knots.insert(knots.end(), i == spans ? 3 : 2, t);
  }
  if (achieved) *achieved = lead;
  const bool whole = std::abs(end - start - kFullTurn) <= kParamNoise;
  return bs3_curve_from_ctrlpts(2, points, weights, knots,
                                whole ? bspline::Form::Periodic : bspline::Form::Open);
}

bs3_curve bs3_curve_make_cur(const curve& cu, double start, double end, double tol,
                             double* achieved) {
  double unwanted = 0;
  double& error = achieved ? *achieved : unwanted;
  // Zeroed first, so the branches that report no error of their own leave 0.
  error = 0;
  if (!fittable(start, end) || cu.undefined()) return nullptr;
  if (is_straight(cu)) return bs3_curve_make_str(static_cast<const straight&>(cu), start, end);
  if (is_ellipse(cu))
    return bs3_curve_make_ell(static_cast<const ellipse&>(cu), start, end, tol, achieved);
  if (is_intcurve(cu) && static_cast<const intcurve&>(cu).kind() != par_int_cur_id) {
    return ownBSpline(static_cast<const intcurve&>(cu), {start, end});
  }
  return fitCubic(cu, {start, end}, std::max(tol, ZEQresabs / 100), error);
}

curve_interp::~curve_interp() { bs3_curve_delete(fitted_); }

// Points must ascend in parameter. The ahead list is a stack with the next node at its back: if 0
// to 8 fails, 4 is pushed and 0 to 4 is tried, and 8 waits until 4 is accepted.
void curve_interp::fit() {
  if (points.size() < 2) sys_error(API_BAD_ARGUMENT, "a fit needs two points");
  constexpr size_t kMostNodes = 50000;
  const double shortest = kParamNoise * (points.back().param - points.front().param);
  std::vector<space_node> ahead;
  for (const fit_point& point : points)
    ahead.push_back({point.param, point.position, point.direction, point.direction});
  std::ranges::reverse(ahead);

  std::vector<space_node> done;
  while (!ahead.empty()) {
    if (done.empty() || followsTrueCurve(*this, done.back(), ahead.back(), fitol_)) {
      done.push_back(ahead.back());
      // A stretch is halved only while it is wider than the noise and the node count is below the
      // limit, which makes the loop end.
      ahead.pop_back();
    } else if (ahead.back().t - done.back().t > shortest && done.size() < kMostNodes) {
      ahead.push_back(truePointBetween(*this, done.back(), ahead.back(), 0.5));
    } else {
      sys_error(API_NO_CONVERGENCE, "the curve cannot be fitted");
    }
  }
  bs3_curve_delete(fitted_);
  fitted_ = &required(make_hermite_bs3(done), API_BAD_ARGUMENT);
  if (periodic && same_point(done.front().at, done.back().at)) bs3_curve_set_periodic(fitted_);
}

// Ownership passes to the caller, and the null left behind keeps the destructor from deleting the
// spline. A second call returns null until fit runs again.
bs3_curve curve_interp::obj_bs() { return std::exchange(fitted_, nullptr); }
